// The seal trial's pre-battle screen: seen twice in a row, then one enemy
// team banned and one own team picked by the portraits in their bands.
#include "platform/print_sink.h"
#include "scripts/common/script_text.h"
#include "scripts/trials/seal_trial_script.h"

namespace quillet {

namespace {

const cv::Point kTopTeamConfirm{1225, 500};

template <typename Bands>
bool in_any(const Bands& bands, const cv::Point& point) {
  for (const auto& band : bands) {
    if (band.contains(point))
      return true;
  }
  return false;
}

bool is_enemy_top_team(const cv::Point& p) {
  return p.x >= 850 && p.x <= 1150 && p.y >= 470 && p.y <= 525;
}

}  // namespace

void SealTrialScript::tap_twice(const cv::Point& point) {
  tap(point);
  wait(0.2);
  tap(point);
  wait(1);
}

std::optional<cv::Point> SealTrialScript::first_portrait_on(
    const std::array<Band, 3>& bands, const std::array<const char*, 3>& priority,
    const std::string& step, const std::string& side) {
  auto frame = capture();
  if (!frame)
    return std::nullopt;
  FrameSearch search(recognizer_, *frame);
  for (const char* name : priority) {
    // Only a portrait's best match counts: elsewhere it is skipped.
    auto found = search.recognize(name, 0.8);
    if (!found || !in_any(bands, found->center))
      continue;
    print(step + "识别到" + name + "，位置: " + format_point(found->center));
    print(step + name + "在" + side + "区域内，确认选择");
    return found->center;
  }
  return std::nullopt;
}

bool SealTrialScript::_handle_pre_battle() {
  print("[步骤5-6] 进入战前准备阶段...");
  print("[步骤5-6] 等待识别fight_pre.png...");
  int hits = 0;
  bool confirmed = false;
  for (int attempt = 0; attempt < 30 && !confirmed && running; ++attempt) {
    if (auto frame = capture()) {
      if (recognizer_.recognize(*frame, "fight_pre.png")) {
        ++hits;
        print("[步骤5-6] 第 " + std::to_string(hits) + " 次识别到fight_pre.png");
        confirmed = hits >= 2;
      } else {
        hits = 0;  // the two sightings must come one after the other
      }
    }
    if (!confirmed)
      wait(1);
  }
  if (!running)
    return false;
  if (!confirmed) {
    print("[步骤5-6] 未成功识别到fight_pre.png");
    return false;
  }
  print("[步骤5-6] 已确认识别到fight_pre.png，开始执行Ban/Pick环节");
  if (!_handle_ban()) {
    if (running)
      print("[步骤5] Ban环节失败");
    return false;
  }
  if (!_handle_pick()) {
    if (running)
      print("[步骤6] Pick环节失败");
    return false;
  }
  return true;
}

bool SealTrialScript::_handle_ban() {
  print("[步骤5] Ban环节：禁用敌方队伍...");
  auto target = first_portrait_on(enemy_team_areas, ban_priority, "[步骤5] ", "敌方");
  if (!running)
    return false;
  if (!target) {
    target = enemy_team_positions[runtime_.random->uniform_index(enemy_team_positions.size())];
    print("[步骤5] 未识别到优先级目标，随机选择敌方队伍，点击位置: " + format_point(*target));
  }
  tap_twice(*target);
  return running && confirm_ban(*target) && wait_for_ban_mark();
}

bool SealTrialScript::confirm_ban(const cv::Point& target) {
  if (is_enemy_top_team(target)) {
    print("[步骤5] 选中敌方上方队伍，直接点击特殊确认按钮坐标...");
    tap(kTopTeamConfirm);
    print("[步骤5] 已点击确认按钮");
    return true;
  }
  print("[步骤5] 等待确认按钮出现（最多20秒）...");
  for (int attempt = 0; attempt < 40 && running; ++attempt) {
    if (_recognize_and_click("confirm.png", 0.7)) {
      print("[步骤5] 已点击确认按钮");
      return true;
    }
    wait(0.5);
  }
  if (!running)
    return false;
  print("[步骤5] 未识别到确认按钮");
  return false;
}

bool SealTrialScript::wait_for_ban_mark() {
  print("[步骤5] Ban操作完成，等待禁用环节结束...");
  const auto seen = [this](int tries) {
    for (int attempt = 0; attempt < tries && running; ++attempt) {
      if (auto frame = capture()) {
        FrameSearch search(recognizer_, *frame);
        if (search.recognize("ban1.png") || search.recognize("ban2.png")) {
          print("[步骤5] 识别到ban标识，Ban环节结束");
          return true;
        }
      }
      wait(1);
    }
    return false;
  };
  if (seen(20))
    return true;
  if (!running)
    return false;
  print("[步骤5] 继续确认ban标识（3秒）...");
  if (seen(3))
    return true;
  if (!running)
    return false;
  print("[步骤5] 未识别到ban标识，Ban环节超时");
  return false;
}

bool SealTrialScript::_handle_pick() {
  print("[步骤6] Pick环节：选择己方队伍...");
  auto target = first_portrait_on(self_team_areas, pick_priority, "[步骤6] ", "己方");
  if (!running)
    return false;
  if (!target) {
    target = self_team_positions[0];
    print("[步骤6] 未识别到优先级目标，选择己方队伍1，点击位置: " + format_point(*target));
  }
  for (int attempt = 1; attempt <= 3; ++attempt) {
    tap_twice(*target);
    if (!running)
      return false;
    print("[步骤6] 等待确认按钮出现（第" + std::to_string(attempt) + "次尝试，等待2秒）...");
    for (int look = 0; look < 4 && running; ++look) {
      if (_recognize_and_click("confirm.png", 0.7)) {
        print("[步骤6] 已点击确认按钮");
        print("[步骤6] Pick操作完成，等待进入战斗...");
        return true;
      }
      wait(0.5);
    }
    if (!running)
      return false;
    if (attempt < 3) {
      // Teams 2 and 3 in turn, whatever the first target was.
      target = self_team_positions[static_cast<size_t>(attempt)];
      print("[步骤6] 未识别到确认按钮，更换到队伍" + std::to_string(attempt + 1) +
            "，点击位置: " + format_point(*target));
    }
  }
  // The game may confirm by itself.
  print("[步骤6] 已更换两次队伍仍未确认，直接等待战斗开始...");
  return true;
}

}  // namespace quillet
