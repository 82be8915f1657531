#include "scripts/trials/attack_defense_training_script.h"

#include <algorithm>
#include <stdexcept>

#include "platform/print_sink.h"

namespace quillet {

namespace {

const std::string& checked_strategy(const std::string& strategy) {
  const auto& known = AttackDefenseTrainingScript::STRATEGIES;
  if (std::find(known.begin(), known.end(), strategy) == known.end())
    throw std::invalid_argument("攻防特训策略必须是 rewards、daily 或 default");
  return strategy;
}

LobbySetup attack_defense_setup(const std::string& strategy) {
  LobbySetup setup;
  setup.template_dir = "assets/templates/attack_defense_training";
  setup.template_names = {"match",
                          "first_selected",
                          "normal_selected",
                          "victory_tag",
                          "defeat_tag",
                          "match_first_players_cancel",
                          "switch_training_confirm"};
  setup.texts = {
      "攻防特训",
      "[攻防特训] 请先手动进入攻防特训主界面，使用1280×720分辨率；策略：" +
          attack_defense_strategy_name(strategy),
      "[攻防特训] 已在活动大厅",
      "[攻防特训] 开始匹配",
      "[攻防特训] 已执行战斗设置，等待结算",
      "未能确认战斗入场操作，请检查画面",
      "攻防特训结算后90秒未返回大厅",
      "攻防特训阶段超时，停止以避免误操作",
      "长时间无法截图，停止脚本",
      "攻防特训模板缺失：",
  };
  return setup;
}

}  // namespace

std::string attack_defense_strategy_name(const std::string& strategy) {
  if (strategy == "daily")
    return "日常任务（先攻累计3场）";
  if (strategy == "rewards")
    return "奖励任务（死斗先攻3连胜 → 普通先攻5连胜）";
  if (strategy == "default")
    return "仅循环匹配";
  return strategy;
}

AttackDefenseTrainingScript::AttackDefenseTrainingScript(std::string device, std::string adb,
                                                         ArenaOptions arena_options,
                                                         std::string strategy_key, Runtime runtime)
    : LobbyFrameScript(std::move(device), std::move(adb), std::move(arena_options),
                       std::move(runtime), attack_defense_setup(checked_strategy(strategy_key))),
      strategy(std::move(strategy_key)) {}

void AttackDefenseTrainingScript::reset_run_state() {
  stage = 1;
  stage_wins = 0;
  battle_count = 0;
  cancel_attempts = 0;
  last_config_click = -std::numeric_limits<double>::infinity();
}

bool AttackDefenseTrainingScript::is_lobby(const cv::Mat& frame) {
  return _match(frame, "match", 0.84) &&
         (_match(frame, "normal_selected", 0.85) || _match(frame, "first_selected", 0.85));
}

bool AttackDefenseTrainingScript::_check_target() {
  if (strategy == "daily" && battle_count >= 3) {
    print("[攻防特训] 先攻累计战斗3场（" + std::to_string(battle_count) + "场），日常任务完成");
    stop();
    return true;
  }
  if (strategy == "rewards" && stage == 1 && stage_wins >= 3) {
    stage = 2;
    stage_wins = 0;
    print("[攻防特训] 死斗先攻已连胜3场，改为普通先攻，目标连胜5场");
    print("[攻防特训] 请在大厅把模式切换为「普通」，脚本会等待高亮后继续匹配");
    return false;
  }
  if (strategy == "rewards" && stage == 2 && stage_wins >= 5) {
    print("[攻防特训] 普通先攻已连胜5场，奖励任务完成");
    stop();
    return true;
  }
  return false;
}

void AttackDefenseTrainingScript::config_tap(const cv::Point& point, const std::string& line) {
  _click(point.x, point.y);
  last_config_click = now();
  print(line);
}

bool AttackDefenseTrainingScript::_configure_lobby(const cv::Mat& frame) {
  if (now() - last_config_click < 4 || strategy == "default")
    return false;
  if (!_match(frame, "first_selected", 0.85)) {
    config_tap(FIRST_POINT, "[攻防特训] 切换到先攻阵营");
    return true;
  }
  if (strategy == "rewards") {
    const bool normal = _match(frame, "normal_selected", 0.85).has_value();
    if (stage == 1 && normal) {
      config_tap(DEATHMATCH_POINT, "[攻防特训] 切换到死斗模式");
      return true;
    }
    if (stage == 2 && !normal) {
      config_tap(NORMAL_POINT, "[攻防特训] 切换到普通模式");
      return true;
    }
  }
  return false;
}

bool AttackDefenseTrainingScript::lobby_hold(const cv::Mat& frame, double) {
  if (_configure_lobby(frame))
    return true;
  if (strategy != "daily" && strategy != "rewards")
    return false;
  if (!_match(frame, "first_selected", 0.85)) {
    print("[攻防特训] 等待大厅「先攻」阵营高亮；如未自动切换请手动选择");
    return true;
  }
  if (strategy == "rewards" && stage == 2 && !_match(frame, "normal_selected", 0.85)) {
    print("[攻防特训] 等待大厅「普通」模式高亮；如未自动切换请手动切换");
    return true;
  }
  return false;
}

bool AttackDefenseTrainingScript::matching_prompt(const cv::Mat& frame, double now_seconds) {
  if (phase != "matching" || !_match(frame, "match_first_players_cancel", 0.85))
    return false;
  if (now_seconds - last_click >= 3) {
    ++cancel_attempts;
    if (cancel_attempts > 3)
      fail("攻防特训匹配提示反复出现，请手动取消后重试");
    _click(CANCEL_POINT.x, CANCEL_POINT.y);
    _set_phase("lobby");
    print("[攻防特训] 匹配提示先攻玩家较多，已取消并保留当前阵营");
  }
  return true;
}

void AttackDefenseTrainingScript::count_result(bool win) {
  LobbyFrameScript::count_result(win);
  ++battle_count;
  stage_wins = win ? stage_wins + 1 : 0;
}

std::string AttackDefenseTrainingScript::tally_line() const {
  return LobbyFrameScript::tally_line() + "，当前连胜 " + std::to_string(stage_wins) + "，累计 " +
         std::to_string(battle_count) + " 场";
}

bool AttackDefenseTrainingScript::away_prompt(const cv::Mat& frame, double now_seconds) {
  if (!_match(frame, "switch_training_confirm", 0.85))
    return false;
  if (now_seconds - last_click >= 2) {
    _click(SWITCH_CONFIRM_POINT.x, SWITCH_CONFIRM_POINT.y);
    print("[攻防特训] 检测到训练切换提示，已确认提前结束训练");
    _set_phase("lobby");
  }
  return true;
}

TemplateUses attack_defense_templates() {
  TemplateUses uses = uses_in("attack_defense_training",
                              {"first_selected.png", "normal_selected.png",
                               "match_first_players_cancel.png", "switch_training_confirm.png"},
                              0.85);
  append_uses(uses, lobby_frame_templates("attack_defense_training"));
  return uses;
}

}  // namespace quillet
