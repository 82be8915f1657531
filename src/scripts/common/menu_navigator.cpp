#include "scripts/common/menu_navigator.h"

#include "image_recognition/image_conversion.h"
#include "platform/print_sink.h"
#include "scripts/common/script_text.h"

namespace quillet {

namespace {

const cv::Point kSlots[] = {{542, 668}, {630, 668}, {718, 668},  {811, 668},
                            {900, 668}, {985, 668}, {1074, 668}, {1164, 668}};
const char* const kPageA[] = {"主角", "忍者", "布阵", "装备", "忍符", "忍具", "通灵首", "招募"};
const char* const kPageB[] = {"忍者部屋", "神器", "秘卷",     "收藏室",
                              "背包",     "饰品", "忍界联军", "组织"};

}  // namespace

const std::map<std::string, MenuNavigator::Entry>& MenuNavigator::entries() {
  static const std::map<std::string, Entry> table = [] {
    std::map<std::string, Entry> built;
    for (int slot = 0; slot < 8; ++slot) {
      built[kPageA[slot]] = {'A', kSlots[slot]};
      built[kPageB[slot]] = {'B', kSlots[slot]};
    }
    return built;
  }();
  return table;
}

MenuNavigator::MenuNavigator(std::shared_ptr<Screenshot> screenshot,
                             std::shared_ptr<MouseSimulator> mouse, Runtime runtime)
    : screenshot_(std::move(screenshot)),
      mouse_(std::move(mouse)),
      runtime_(std::move(runtime)),
      recognizer_("assets/templates/menu", runtime_) {}

std::optional<cv::Mat> MenuNavigator::_capture() {
  return pil_to_cv2(screenshot_->capture_to_memory());
}

std::optional<MatchResult> MenuNavigator::_recognize(const cv::Mat& frame,
                                                     const std::string& template_name,
                                                     double threshold) {
  return recognizer_.recognize(frame, template_name, threshold);
}

char MenuNavigator::_current_mode(const cv::Mat& frame) {
  auto recruit = _recognize(frame, "recruit.png", 0.7);
  auto organization = _recognize(frame, "organization.png", 0.7);
  char page = 'A';
  if (recruit && organization) {
    page = organization->confidence >= recruit->confidence ? 'B' : 'A';
  } else if (organization) {
    page = 'B';
  } else if (!recruit) {
    print("警告：未能识别菜单模式（recruit/organization 均未检测到），默认使用模式 A");
  }
  print(std::string("当前菜单模式: ") + (page == 'B' ? "B（已切换）" : "A（默认）"));
  return page;
}

bool MenuNavigator::_click_switch(const cv::Mat& frame) {
  auto found = _recognize(frame, "switch.png", 0.8);
  if (!found) {
    print("未检测到切换按钮");
    return false;
  }
  print("点击切换按钮: " + format_point(found->center));
  mouse_->click(found->center.x, found->center.y);
  runtime_.clock->sleep(1.0);
  return true;
}

bool MenuNavigator::ensure_main_screen() {
  print("检测是否在主界面...");
  auto frame = _capture();
  if (!frame) {
    print("截图失败");
    return false;
  }
  auto found = _recognize(*frame, "zhanli.png", 0.8);
  if (!found) {
    print("未检测到主界面");
    return false;
  }
  print("已确认主界面，置信度: " + format_confidence(found->confidence));
  return true;
}

bool MenuNavigator::navigate_to_menu(const std::string& menu_name,
                                     const std::atomic<bool>* running) {
  const auto stopped = [running] { return running && !running->load(); };
  auto entry = entries().find(menu_name);
  if (entry == entries().end()) {
    print("未知菜单名: " + menu_name);
    return false;
  }
  auto frame = _capture();
  if (!frame) {
    print("截图失败");
    return false;
  }
  const char current = _current_mode(*frame);
  const char target = entry->second.page;
  if (stopped())
    return false;
  if (current != target) {
    print(std::string("需要切换菜单（当前 ") + current + "，目标 " + target + "）");
    if (!_click_switch(*frame)) {
      print("切换失败，导航失败");
      return false;
    }
  }
  if (stopped())
    return false;
  const cv::Point point = entry->second.point;
  print("点击菜单「" + menu_name + "」坐标: " + format_point(point));
  mouse_->click(point.x, point.y);
  return true;
}

TemplateUses menu_navigator_templates() {
  TemplateUses uses = uses_in("menu", {"zhanli.png", "switch.png"}, 0.8);
  append_uses(uses, uses_in("menu", {"recruit.png", "organization.png"}, 0.7));
  return uses;
}

}  // namespace quillet
