#include "scripts/trials/champion_trial_script.h"

#include <algorithm>

#include "platform/print_sink.h"

namespace quillet {

namespace {

const cv::Point kDismiss{640, 680};
const std::string kPrefix = "[冠军试炼] ";

LobbySetup champion_setup() {
  LobbySetup setup;
  setup.template_dir = "assets/templates/champion_trial";
  setup.template_names = {"title_tag", "start_tag",    "entry_tag",   "reward_tag", "reward_popup",
                          "round_tag", "champion_tag", "victory_tag", "defeat_tag"};
  setup.texts.mode = "冠军试炼";
  setup.texts.start_line = kPrefix + "请使用 1280×720；脚本会从主界面进入，或直接在大厅开始";
  setup.texts.capture_error = "冠军试炼连续 90 秒无法截图，请检查设备连接";
  setup.texts.template_missing = "冠军试炼模板缺失：";
  setup.capture_limit = ChampionTrialScript::RESULT_TIMEOUT;
  setup.first_phase = "entry";
  setup.resolution_error = "请将游戏分辨率设置为 1280×720";
  setup.failure_prefix = kPrefix + "运行失败：";
  return setup;
}

}  // namespace

ArenaOptions champion_options(ArenaOptions options) {
  options.advanced_mode = true;
  options.selected_ninjas.clear();
  options.enable_ultimates = false;
  options.selected_scripts = {ChampionTrialScript::ROUND_SCRIPT};
  options.beg_in_battle = false;
  options.beg_template.reset();
  options.beg_only_without_first_turn = false;
  options.obito_ultimate = false;
  options.max_matches = 0;
  return options;
}

ChampionTrialScript::ChampionTrialScript(std::string device, std::string adb, int target,
                                         ArenaOptions arena_options, Runtime runtime)
    : LobbyFrameScript(std::move(device), std::move(adb),
                       champion_options(std::move(arena_options)), std::move(runtime),
                       champion_setup()),
      max_matches(std::max(target, 0)) {}

void ChampionTrialScript::reset_run_state() {
  match_count = 0;
  match_active = false;
  match_battle_started = false;
  reward_checked = false;
  battle_setup_done = false;
  round_no = 0;
  _last_enter_click = -std::numeric_limits<double>::infinity();
}

std::optional<MatchResult> ChampionTrialScript::mark(const cv::Mat& frame, const std::string& name,
                                                     double threshold) {
  const cv::Mat& templ = member_template(name);
  if (frame.cols < templ.cols || frame.rows < templ.rows)
    return std::nullopt;
  return match_member(frame, name, threshold);
}

bool ChampionTrialScript::is_lobby(const cv::Mat& frame) {
  return mark(frame, "title_tag", 0.92) && mark(frame, "start_tag", 0.93);
}

bool ChampionTrialScript::battle_screen(const cv::Mat& frame) {
  return arena_seen(frame, "jjc_gohome.png", 0.8);
}

bool ChampionTrialScript::result_mark(const cv::Mat& frame) {
  return mark(frame, "victory_tag", 0.88) || mark(frame, "defeat_tag", 0.88);
}

void ChampionTrialScript::handle_frame(const cv::Mat& frame) {
  DecisionScope scope(*this);
  const double now_seconds = now();
  // A popup is closed in any phase, a battle's included.
  if (mark(frame, "reward_popup", 0.86)) {
    if (now_seconds - last_click >= 1.2) {
      _click(kDismiss.x, kDismiss.y);
      _set_phase("reward_closing");
      print(kPrefix + "关闭领取奖励弹窗");
    }
    return;
  }
  if (phase == "entry" || phase == "entering")
    return entry_step(frame, now_seconds);
  if (phase == "matching")
    return matching_step(frame, now_seconds);
  if (phase == "round_start")
    return round_start_step(frame, now_seconds);
  if (phase == "battle")
    return battle_phase_step(frame, now_seconds);
  if (phase == "result")
    return result_phase_step(frame, now_seconds);
  // "lobby", "reward_click", "reward_closing": no limit; away from the
  // lobby they only wait.
  if (is_lobby(frame)) {
    lobby_step(frame, now_seconds);
  } else {
    _set_phase("lobby");
  }
}

void ChampionTrialScript::entry_step(const cv::Mat& frame, double now_seconds) {
  if (is_lobby(frame)) {
    _set_phase("lobby");
    print(kPrefix + "已在大厅");
    return;
  }
  if (auto tag = mark(frame, "entry_tag", 0.82)) {
    if (now_seconds - _last_enter_click >= 3) {
      // The tag labels the entry; the entry itself lies just above it.
      _click(tag->center.x, tag->center.y - 22);
      _last_enter_click = now_seconds;
      print(kPrefix + "从主界面进入冠军试炼");
    }
    _set_phase("entering");
    return;
  }
  if (now_seconds - phase_started > ENTER_TIMEOUT)
    fail("冠军试炼未找到主界面入口，请先回到主界面或手动进入冠军试炼大厅");
}

void ChampionTrialScript::lobby_step(const cv::Mat& frame, double now_seconds) {
  if (max_matches > 0 && match_count >= max_matches) {
    stop();
    return;
  }
  if (!reward_checked && now_seconds - last_click >= 1.2) {
    if (auto reward = mark(frame, "reward_tag", 0.93)) {
      _click(reward->center.x, reward->center.y);
      reward_checked = true;
      reward_clicked_at = now_seconds;
      _set_phase("reward_click");
      print(kPrefix + "尝试领取奖励");
      return;
    }
  }
  if (phase == "reward_click") {
    if (now_seconds - reward_clicked_at < REWARD_WAIT)
      return;
    _set_phase("lobby");
  } else if (phase == "reward_closing") {
    if (now_seconds - phase_started < 1.0)
      return;
    _set_phase("lobby");
  }
  if (now_seconds - last_click < 2)
    return;
  auto start_button = mark(frame, "start_tag", 0.93);
  if (!start_button)
    return;
  _click(start_button->center.x, start_button->center.y);
  match_active = true;
  match_battle_started = false;
  battle_setup_done = false;
  round_no = 0;
  _set_phase("matching");
  print(kPrefix + "已点击开始比赛，等待匹配");
}

void ChampionTrialScript::matching_step(const cv::Mat& frame, double now_seconds) {
  if (mark(frame, "round_tag", 0.88) || battle_screen(frame)) {
    match_battle_started = true;
    battle_setup_done = false;
    _set_phase("round_start");
    return;
  }
  if (is_lobby(frame)) {
    match_active = false;  // the match never happened: nothing to count
    _set_phase("lobby");
    return;
  }
  if (now_seconds - phase_started > MATCH_TIMEOUT)
    fail("冠军试炼匹配超过 180 秒");
}

void ChampionTrialScript::champion_seen() {
  _mark_match_complete("获得冠军");
  _click(kDismiss.x, kDismiss.y);
  _set_phase("result");
}

void ChampionTrialScript::result_seen() {
  _set_phase("result");
  _click(kDismiss.x, kDismiss.y);
}

bool ChampionTrialScript::match_end_step(const cv::Mat& frame, const std::string& lobby_reason) {
  if (mark(frame, "champion_tag", 0.88)) {
    champion_seen();
    return true;
  }
  if (is_lobby(frame)) {
    _mark_match_complete(lobby_reason);
    _set_phase("lobby");
    return true;
  }
  if (result_mark(frame)) {
    result_seen();
    return true;
  }
  return false;
}

void ChampionTrialScript::round_start_step(const cv::Mat& frame, double now_seconds) {
  if (match_end_step(frame, "返回大厅"))
    return;
  if (battle_screen(frame)) {
    if (!battle_setup_done && battle_setup())
      _set_phase("battle");
    return;
  }
  if (now_seconds - phase_started > ROUND_TIMEOUT)
    fail("冠军试炼等待下一局超时");
}

void ChampionTrialScript::battle_phase_step(const cv::Mat& frame, double now_seconds) {
  if (match_end_step(frame, "对手逃跑/直接返回大厅"))
    return;
  if (mark(frame, "round_tag", 0.88)) {
    battle_setup_done = false;
    _set_phase("round_start");
    return;
  }
  if (battle_screen(frame) && !battle_setup_done) {
    battle_setup();
    return;
  }
  if (now_seconds - phase_started > BATTLE_TIMEOUT)
    fail("冠军试炼单局战斗超过 20 分钟");
}

void ChampionTrialScript::result_phase_step(const cv::Mat& frame, double now_seconds) {
  if (mark(frame, "champion_tag", 0.88)) {
    _mark_match_complete("获得冠军");  // counts once: the match is closed after
    _click(kDismiss.x, kDismiss.y);
    return;
  }
  if (is_lobby(frame)) {
    _mark_match_complete("结算后返回大厅");
    _set_phase("lobby");
    return;
  }
  if (mark(frame, "round_tag", 0.88) || battle_screen(frame)) {
    battle_setup_done = false;
    _set_phase("round_start");
    return;
  }
  if (result_mark(frame) && now_seconds - last_click >= 2)
    _click(kDismiss.x, kDismiss.y);
  // A result screen that never goes away ends the run like any other.
  if (now_seconds - phase_started > RESULT_TIMEOUT)
    fail("冠军试炼结算后 90 秒未返回大厅");
}

std::string ChampionTrialScript::_wait_for_battle_start(double limit) {
  const double deadline = now() + limit;
  while (running && now() < deadline) {
    forget_searches();
    if (auto frame = capture_frame()) {
      if (mark(*frame, "champion_tag", 0.88))
        return "champion";
      if (is_lobby(*frame))
        return "fled";
      if (result_mark(*frame))
        return "result";
      if (battle_screen(*frame))
        return "battle";
    }
    if (!_sleep_with_check(1))
      break;
  }
  return "timeout";
}

bool ChampionTrialScript::_handle_setup_lost() {
  forget_searches();
  auto frame = capture_frame();
  return frame && match_end_step(*frame, "等待开局时对手逃跑");
}

bool ChampionTrialScript::battle_setup() {
  const std::string seen = _wait_for_battle_start();
  if (seen == "fled") {
    _mark_match_complete("等待开局时对手逃跑");
    _set_phase("lobby");
    return false;
  }
  if (seen == "champion") {
    champion_seen();
    return false;
  }
  if (seen == "result") {
    result_seen();
    return false;
  }
  // A stop during the wait is no failure of the run.
  if (!running)
    return false;
  if (seen == "timeout") {
    if (!_handle_setup_lost())
      fail("冠军试炼等待开局超时");
    return false;
  }
  ++round_no;
  match_battle_started = true;
  print(kPrefix + "进入第 " + std::to_string(round_no) + " 局，执行 " + ROUND_SCRIPT);
  if (!enter_battle()) {
    if (running && !_handle_setup_lost())
      fail("冠军试炼未能进入战斗");
    return false;
  }
  battle_setup_done = true;
  return true;
}

void ChampionTrialScript::_mark_match_complete(const std::string& reason) {
  if (!match_active)
    return;
  if (!match_battle_started) {
    match_active = false;
    reward_checked = false;
    battle_setup_done = false;
    return;
  }
  match_active = false;
  match_battle_started = false;
  ++match_count;
  reward_checked = false;
  battle_setup_done = false;
  const std::string count = std::to_string(match_count);
  print(kPrefix + "完成第 " + count + " 场完整战斗（" + reason + "），累计 " + count + " 场");
  if (max_matches > 0 && match_count >= max_matches) {
    print(kPrefix + "已达到完整战斗场次目标（" + std::to_string(max_matches) + " 场），停止");
    stop();
  }
}

TemplateUses champion_trial_templates() {
  const std::string dir = "champion_trial";
  TemplateUses uses = uses_in(dir, {"title_tag.png", "start_tag.png", "reward_tag.png"}, 0.93);
  uses.front().threshold = 0.92;  // the title is seen at 0.92, the buttons at 0.93
  append_uses(uses, uses_in(dir, {"entry_tag.png"}, 0.82));
  append_uses(uses, uses_in(dir, {"reward_popup.png"}, 0.86));
  append_uses(
      uses, uses_in(dir, {"round_tag.png", "champion_tag.png", "victory_tag.png", "defeat_tag.png"},
                    0.88));
  append_uses(uses, uses_in("jjc", {"jjc_gohome.png"}, 0.8));
  append_uses(uses, arena_battle_templates());
  return uses;
}

}  // namespace quillet
