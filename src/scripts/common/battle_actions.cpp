#include "scripts/common/battle_actions.h"

#include "image_recognition/image_conversion.h"
#include "platform/print_sink.h"
#include "scripts/common/run_control.h"
#include "scripts/common/script_text.h"

namespace quillet {

namespace {

const cv::Point kHandPoints[] = {{700, 657}, {866, 657}, {1027, 657}, {1186, 657}};

}  // namespace

BattleActions::BattleActions(std::shared_ptr<Screenshot> screenshot,
                             std::shared_ptr<MouseSimulator> mouse, Runtime runtime)
    : screenshot_(std::move(screenshot)),
      mouse_(std::move(mouse)),
      runtime_(std::move(runtime)),
      recognizer_("assets/templates/fight", runtime_) {}

std::optional<cv::Mat> BattleActions::capture() {
  return pil_to_cv2(screenshot_->capture_to_memory());
}

bool BattleActions::click_skill(int hand) {
  if (hand < 1 || hand > 4) {
    print("手位编号不合法: " + std::to_string(hand) + "，应为 1~4");
    return false;
  }
  const cv::Point point = kHandPoints[hand - 1];
  print("点击" + std::to_string(hand) + "手位奥义: " + format_point(point));
  mouse_->click(point.x, point.y);
  return true;
}

bool BattleActions::click_auto(double threshold) {
  if (!running_)  // stopped: no look and no tap
    return false;
  auto frame = capture();
  if (!frame) {
    print("截图失败，无法点击自动按钮");
    return false;
  }
  auto found = recognizer_.recognize(frame, "auto_btn.png", threshold);
  if (!running_)
    return false;  // no tap after a stop
  if (!found) {
    print("未识别到自动按钮");
    return false;
  }
  print("点击自动按钮: " + format_point(found->center));
  mouse_->click(found->center.x, found->center.y);
  return true;
}

bool BattleActions::wait_for_battle_start(double interval, double threshold) {
  while (running_) {
    if (auto frame = capture()) {
      if (auto found = recognizer_.recognize(frame, "auto_btn.png", threshold)) {
        print("检测到自动按钮（置信度: " + format_confidence(found->confidence) + "），战斗已开始");
        return true;
      }
    }
    pause_while_running(*runtime_.clock, running_, interval);
  }
  return false;
}

std::optional<std::string> BattleActions::wait_for_battle_end(double interval, double threshold) {
  while (running_) {
    if (auto frame = capture()) {
      if (auto won = recognizer_.recognize(frame, "victory.png", threshold)) {
        print("检测到胜利画面（置信度: " + format_confidence(won->confidence) + "）");
        return std::string("victory");
      }
      if (auto lost = recognizer_.recognize(frame, "defeat.png", threshold)) {
        print("检测到失败画面（置信度: " + format_confidence(lost->confidence) + "）");
        return std::string("defeat");
      }
    }
    pause_while_running(*runtime_.clock, running_, interval);
  }
  return std::nullopt;
}

TemplateUses battle_actions_templates() {
  return uses_in("fight", {"auto_btn.png", "victory.png", "defeat.png"}, 0.8);
}

}  // namespace quillet
