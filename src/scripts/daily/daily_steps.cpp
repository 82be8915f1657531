#include "scripts/daily/daily_steps.h"

#include <cstdio>

#include "platform/print_sink.h"
#include "scripts/common/screen_points.h"
#include "scripts/common/script_text.h"

namespace quillet {

std::string button_wait_failed(const std::string& template_name, double seconds) {
  char limit[32];
  std::snprintf(limit, sizeof limit, "%g", seconds);
  return "等待 " + template_name + " 超过 " + limit + " 秒仍未出现，放弃等待";
}

void tap_close_or_corner(Screenshot& screenshot, MouseSimulator& mouse,
                         const ImageRecognizer& common) {
  auto frame = screenshot.capture_frame();
  if (auto close = common.recognize(frame, "close.png", 0.7)) {
    print("识别到close.png（置信度: " + format_confidence(close->confidence) +
          "），点击: " + format_point(close->center));
    mouse.click(close->center.x, close->center.y);
    return;
  }
  print("未识别到close.png，按坐标(1240,35)点击");
  mouse.click(kBackCorner.x, kBackCorner.y);
}

TemplateUses close_or_corner_templates() {
  return uses_in("common", {"close.png"}, 0.7);
}

}  // namespace quillet
