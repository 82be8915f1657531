#include "scripts/trials/bond_duel_script.h"

#include "platform/print_sink.h"

namespace quillet {

namespace {

const BondDuelScript::Region kMatchRegion{1140, 565, 1280, 720};
const BondDuelScript::Region kParticipationRegion{758, 622, 806, 718};
const BondDuelScript::Region kPopupRegion{390, 88, 885, 270};
const BondDuelScript::Region kDefeatReadyRegion{604, 610, 729, 720};
const BondDuelScript::Region kDefeatClaimedRegion{630, 690, 715, 720};
const cv::Point kMatchPoint{1214, 650};

// Participation chest n (1-4) is chest n + 1 of the bar.
BondDuelScript::Region chest_region(int n) {
  const int x = BondDuelScript::REWARD_POINTS[static_cast<size_t>(n)].x;
  return {x - 38, 677, x + 38, 712};
}

LobbySetup bond_setup() {
  LobbySetup setup;
  setup.template_dir = "assets/templates/bond_duel";
  setup.template_names = {"match",
                          "participation",
                          "reward_popup",
                          "defeat_ready",
                          "defeat_claimed",
                          "participation_ready",
                          "participation_claimed_1",
                          "participation_claimed_2",
                          "participation_claimed_3",
                          "participation_claimed_4"};
  setup.texts = {
      "羁绊对决",
      "[羁绊对决] 请先手动进入羁绊对决主界面，使用1280×720分辨率",
      "[羁绊对决] 已返回大厅，检查奖励",
      "[羁绊对决] 开始匹配",
      "[羁绊对决] 已执行战斗设置，等待结算（最长20分钟）",
      "未能确认战斗入场操作，请检查画面",
      "结算后90秒未返回大厅",
      "",  // built from the phase's key
      "长时间无法截图，停止脚本",
      "羁绊对决模板缺失：",
  };
  setup.capture_limit = LobbyFrameScript::BATTLE_TIMEOUT;
  return setup;
}

}  // namespace

BondDuelScript::BondDuelScript(std::string device, std::string adb, ArenaOptions arena_options,
                               Runtime runtime)
    : LobbyFrameScript(std::move(device), std::move(adb), std::move(arena_options),
                       std::move(runtime), bond_setup()) {}

void BondDuelScript::reset_run_state() {
  all_rewards_claimed = false;
  complete_observations = 0;
  pending_reward.reset();
  reward_attempts.clear();
  popup_started.reset();
}

std::string BondDuelScript::phase_timeout_message() const {
  return phase + "阶段超时，停止以避免误操作";
}

bool BondDuelScript::_matches(const cv::Mat& frame, const std::string& name, const Region& rect,
                              double threshold) {
  const cv::Rect area = cv::Rect(rect.x1, rect.y1, rect.x2 - rect.x1, rect.y2 - rect.y1) &
                        cv::Rect(0, 0, frame.cols, frame.rows);
  return match_member(frame(area), name, threshold).has_value();
}

bool BondDuelScript::is_lobby(const cv::Mat& frame) {
  return _matches(frame, "match", kMatchRegion) &&
         _matches(frame, "participation", kParticipationRegion);
}

bool BondDuelScript::victory_seen(const cv::Mat& frame) {
  return arena_seen(frame, "jjc_victory.png", 0.8);
}

bool BondDuelScript::defeat_seen(const cv::Mat& frame) {
  return arena_seen(frame, "jjc_defeat.png", 0.8);
}

BondDuelScript::RewardStatus BondDuelScript::reward_status(const cv::Mat& frame) {
  RewardStatus status;
  status.claimed[0] = _matches(frame, "defeat_claimed", kDefeatClaimedRegion, 0.88);
  status.ready[0] = _matches(frame, "defeat_ready", kDefeatReadyRegion, 0.86);
  for (int n = 1; n <= 4; ++n) {
    const auto i = static_cast<size_t>(n);
    status.claimed[i] =
        _matches(frame, "participation_claimed_" + std::to_string(n), chest_region(n), 0.88);
    status.ready[i] = _matches(frame, "participation_ready", chest_region(n), 0.88);
  }
  return status;
}

void BondDuelScript::handle_frame(const cv::Mat& frame) {
  DecisionScope scope(*this);
  const double now_seconds = now();
  if (_matches(frame, "reward_popup", kPopupRegion)) {
    if (pending_reward)
      reward_attempts.erase(*pending_reward);  // the tap worked
    if (!popup_started)
      popup_started = now_seconds;
    if (now_seconds - *popup_started > 30)
      fail("奖励弹窗30秒未关闭，请检查游戏状态");
    if (now_seconds - last_click >= 2) {
      _click(640, 620);
      pending_reward.reset();
    }
    return;
  }
  popup_started.reset();
  if (is_lobby(frame)) {
    lobby_decision(frame, now_seconds);
    return;
  }
  if (battle_step(frame) || result_step(now_seconds, victory_seen(frame), defeat_seen(frame)))
    return;
  phase_timeout_step(now_seconds);
}

void BondDuelScript::lobby_decision(const cv::Mat& frame, double now_seconds) {
  if (phase == "matching") {
    if (now_seconds - phase_started > MATCH_TIMEOUT)
      fail("匹配3分钟未进入战斗，请检查游戏状态");
    return;
  }
  if (phase != "lobby") {
    _set_phase("lobby");
    reward_attempts.clear();
    print(texts().back_in_lobby);
  }
  if (now_seconds - last_click < 2)
    return;
  if (!all_rewards_claimed && claim_rewards(frame, now_seconds))
    return;
  if ((options.stop_on_wins > 0 && win_count >= options.stop_on_wins) ||
      (options.stop_on_3_losses && loss_count >= 3)) {
    stop();
    return;
  }
  _click(kMatchPoint.x, kMatchPoint.y);
  _set_phase("matching");
  print(texts().start_matching);
}

bool BondDuelScript::claim_rewards(const cv::Mat& frame, double now_seconds) {
  const RewardStatus status = reward_status(frame);
  bool all_claimed = true;
  for (bool claimed : status.claimed)
    all_claimed = all_claimed && claimed;
  complete_observations = all_claimed ? complete_observations + 1 : 0;
  if (all_claimed && complete_observations < 2)
    return true;  // wait for a second look
  if (all_claimed) {
    all_rewards_claimed = true;
    print("[羁绊对决] 五个奖励全部领完，本次运行不再检查奖励");
  }
  if (pending_reward) {
    if (now_seconds - last_click < 8)
      return true;
    pending_reward.reset();  // its popup is given up on
  }
  for (int chest = 0; chest < 5; ++chest) {
    const auto i = static_cast<size_t>(chest);
    if (!status.ready[i] || status.claimed[i])
      continue;
    int& attempts = reward_attempts[chest];
    if (attempts >= 3)
      fail("奖励连续3次未弹出领取结果，请检查界面");
    ++attempts;
    pending_reward = chest;
    _click(REWARD_POINTS[i].x, REWARD_POINTS[i].y);
    print("[羁绊对决] 领取第" + std::to_string(chest + 1) + "个箱子，是否领完以画面标识为准");
    return true;
  }
  return false;
}

namespace {

cv::Rect bond_region_rect(const BondDuelScript::Region& region) {
  return {region.x1, region.y1, region.x2 - region.x1, region.y2 - region.y1};
}

}  // namespace

TemplateUses bond_duel_templates() {
  const std::string dir = "bond_duel";
  TemplateUses uses = {
      {dir + "/match.png", 0.88, bond_region_rect(kMatchRegion), std::nullopt},
      {dir + "/participation.png", 0.88, bond_region_rect(kParticipationRegion), std::nullopt},
      {dir + "/reward_popup.png", 0.88, bond_region_rect(kPopupRegion), std::nullopt},
      {dir + "/defeat_ready.png", 0.86, bond_region_rect(kDefeatReadyRegion), std::nullopt},
      {dir + "/defeat_claimed.png", 0.88, bond_region_rect(kDefeatClaimedRegion), std::nullopt},
  };
  for (int n = 1; n <= 4; ++n) {
    const cv::Rect chest = bond_region_rect(chest_region(n));
    uses.push_back(
        {dir + "/participation_claimed_" + std::to_string(n) + ".png", 0.88, chest, std::nullopt});
    uses.push_back({dir + "/participation_ready.png", 0.88, chest, std::nullopt});
  }
  append_uses(uses, uses_in("jjc", {"jjc_gohome.png"}, 0.85));
  append_uses(uses, uses_in("jjc", {"jjc_victory.png", "jjc_defeat.png"}, 0.8));
  append_uses(uses, arena_battle_templates());
  return uses;
}

}  // namespace quillet
