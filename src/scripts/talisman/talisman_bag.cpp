// Clearing a full bag: the purple filter, the upgrade target, its materials
// over up to three screens of the list, and the upgrade.
#include <algorithm>
#include <vector>

#include "platform/print_sink.h"
#include "scripts/common/script_text.h"
#include "scripts/talisman/ninja_talisman_script.h"
#include "scripts/talisman/talisman_cards.h"
#include "scripts/talisman/talisman_text.h"

namespace quillet {

namespace {

using State = NinjaTalismanScript::State;

constexpr int kTargetTries = 3;
constexpr int kMaterialScreens = 3;
// Two taps this close are one card, also after the list was swiped.
constexpr int kTappedReach = 20;

}  // namespace

bool NinjaTalismanScript::purple_filter() {
  if (talisman_.recognize(screenshot->capture_frame(), "purple_option.png", 0.75))
    return tap_template(talisman_, "purple_option.png", 0.75);
  if (!tap_template(talisman_, "quality_button.png", 0.75)) {
    print("[忍符] 未识别到品质筛选按钮");
    return false;
  }
  pause(0.6);
  if (!tap_template(talisman_, "purple_option.png", 0.75)) {
    print("[忍符] 未识别到紫色品质选项，使用固定坐标");
    click(755, 222);
  }
  pause(1.0);
  return true;
}

bool NinjaTalismanScript::choose_upgrade_target() {
  for (int attempt = 0; attempt < kTargetTries; ++attempt) {
    if (!running)
      return false;
    if (auto frame = screenshot->capture_frame()) {
      const auto icons =
          talisman::speed_icon_centres(talisman_.recognize_all(*frame, "speed_icon.png", 0.55));
      const auto cards = talisman::target_candidates(
          *frame, talisman_.recognize_all(*frame, "level_one.png", 0.66), icons);
      if (!cards.empty()) {
        upgrade_target = cards.front().badge;
        print("[忍符] 选中紫色 1 级忍符: " + format_point(*upgrade_target));
        click(upgrade_target->x, upgrade_target->y);
        pause(1.0);
        return true;
      }
    }
    pause(0.8);
  }
  print("[忍符] 当前列表中未找到紫色 1 级忍符");
  return false;
}

bool NinjaTalismanScript::choose_materials() {
  std::vector<cv::Point> tapped;
  for (int screen = 1; screen <= kMaterialScreens; ++screen) {
    if (!running)
      return false;
    if (auto frame = screenshot->capture_frame()) {
      const auto icons =
          talisman::speed_icon_centres(talisman_.recognize_all(*frame, "speed_icon.png", 0.55));
      const auto cards = talisman::material_candidates(
          *frame, talisman_.recognize_all(*frame, "level_one.png", 0.66), icons, upgrade_target);
      for (const auto& card : cards) {
        if (!running)
          return false;
        if (static_cast<int>(tapped.size()) >= kMostMaterials)
          break;
        const bool again = std::any_of(tapped.begin(), tapped.end(), [&](const cv::Point& t) {
          return talisman::within(t, card.badge, kTappedReach);
        });
        if (again || talisman::has_green_tick(*frame, card.badge))
          continue;
        print("[忍符] 手动选择紫色 1 级材料: " + format_point(card.badge) + " 亮度 " +
              talisman::one_decimal(card.brightness));
        click(card.badge.x, card.badge.y);
        tapped.push_back(card.badge);
        pause(0.35);
      }
    }
    const int chosen = static_cast<int>(tapped.size());
    if (chosen >= kMostMaterials || (chosen > 0 && screen >= 2))
      break;
    if (screen < kMaterialScreens) {
      print("[忍符] 当前屏可吞噬材料不足，向下滑动列表继续找");
      if (running)
        mouse->swipe(1050, 610, 1050, 350, 450);
      pause(1.0);
    }
  }
  if (tapped.empty()) {
    print("[忍符] 没有可手动选择的紫色 1 级材料");
    return false;
  }
  pause(0.8);
  print("[忍符] 本次共选择 " + std::to_string(tapped.size()) + " 个紫色 1 级材料");
  return true;
}

bool NinjaTalismanScript::upgrade_and_consume() {
  if (talisman_.recognize(screenshot->capture_frame(), "upgrade_button.png", 0.75)) {
    if (!tap_template(talisman_, "upgrade_button.png", 0.75))
      return false;
    pause(1.2);
    if (!handle_password() || !running)
      return false;
  }
  if (current_state() == State::kPassword && !handle_password())
    return false;
  if (!choose_materials())
    return false;
  if (current_state() == State::kPassword && !handle_password())
    return false;
  if (!tap_template(talisman_, "confirm_upgrade.png", 0.75)) {
    print("[忍符] 未识别到「选中升级」");
    return false;
  }
  pause(1.5);
  return handle_password();
}

bool NinjaTalismanScript::bag_full() {
  print("[忍符] 检测到忍符背包已满，开始清理");
  upgrade_target.reset();
  if (current_state() == State::kResult)
    continue_result();
  close_top_right();
  pause(1.0);
  if (!reach_bag()) {
    print("[忍符] 无法回到忍符背包");
    return false;
  }
  if (!purple_filter() || !choose_upgrade_target() || !upgrade_and_consume())
    return false;
  pause(1.5);
  if (!reach_bag()) {
    print("[忍符] 清理后未回到背包");
    return false;
  }
  print("[忍符] 已消耗 1 级材料，准备继续许愿");
  return open_draw_page();
}

}  // namespace quillet
