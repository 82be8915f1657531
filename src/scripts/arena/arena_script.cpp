#include "scripts/arena/arena_script.h"

#include <cstdio>

#include "image_recognition/image_conversion.h"
#include "platform/print_sink.h"
#include "platform/stack_trace.h"
#include "scripts/arena/first_turn_strip.h"
#include "scripts/common/run_control.h"
#include "scripts/common/script_text.h"
#include "utils/resource_path.h"

namespace quillet {

namespace {

constexpr double kThreshold = 0.7;
const cv::Point kEntertainmentButton{871, 663};

// The battle state's screens, in order of precedence.
const std::vector<std::string>& arena_state_templates() {
  static const std::vector<std::string> names = {
      "jjc_victory.png",    "jjc_defeat.png",   "jjc_gohome.png", "jjc_fighting.png",
      "jjc_play_again.png", "jjc_paly_end.png", "jjc_ready.png"};
  return names;
}

}  // namespace

ArenaOptions normalise_arena_options(ArenaOptions options) {
  if (options.battle_mode != "rank" && options.battle_mode != "entertainment") {
    options.battle_mode = "rank";
  }
  if (options.max_matches < 0)
    options.max_matches = 0;
  return options;
}

ArenaScript::ArenaScript(std::string device, std::string adb, ArenaOptions arena_options,
                         Runtime runtime)
    : device_id(std::move(device)),
      adb_path(std::move(adb)),
      options(normalise_arena_options(std::move(arena_options))),
      screenshot(std::make_shared<Screenshot>(adb_path, device_id, std::nullopt, runtime)),
      mouse(std::make_shared<MouseSimulator>(adb_path, device_id, std::nullopt, runtime)),
      recognizer("assets/templates/jjc", runtime),
      coordinate_executor(device_id, adb_path, std::nullopt, "assets/scripts",
                          "coordinate_scripts.json", runtime),
      last_click_coords{{"rank_battle", std::nullopt},
                        {"auto_battle", std::nullopt},
                        {"play_again", std::nullopt}},
      runtime_(std::move(runtime)) {
  screenshot->set_stop_check([this] { return stop_asked.load(); });
  load_ninja_info();
}

void ArenaScript::stop() {
  ask_stop(running, stop_asked);
  coordinate_executor.stop();
}

void ArenaScript::pause(double seconds) {
  pause_while_running(*runtime_.clock, running, seconds);
}

bool ArenaScript::_sleep_with_check(double seconds) {
  return sleep_with_check(*runtime_.clock, running, seconds);
}

std::optional<cv::Mat> ArenaScript::capture_frame() {
  return screenshot->capture_frame();
}

std::optional<MatchResult> ArenaScript::find(const cv::Mat& frame, const std::string& name) {
  return recognizer.recognize(frame, name, kThreshold);
}

void ArenaScript::start() {
  begin_run(running, stop_asked);
  match_count = 0;
  coordinate_executor.start();
  bool first_pass = true;
  int failures = 0;
  try {
    while (running) {
      try {
        run_pass(first_pass, failures);
      } catch (const std::exception& error) {
        print(std::string("循环执行错误: ") + error.what());
        write_traceback(error);  // to the error stream, not the log
        pause(2);
      }
    }
  } catch (const std::exception& error) {
    print(std::string("严重错误: ") + error.what());
  }
  running = false;
  coordinate_executor.stop();
  print("竞技场自动战斗脚本已停止");
}

void ArenaScript::count_failure(int& failures) {
  ++failures;
  if (failures >= 5) {
    print("连续识别失败5次，开始轮询识别所有界面");
    handle_recognition_failure();
    failures = 0;
  }
}

bool ArenaScript::retry_with_recovery(bool (ArenaScript::*step)(), int& failures,
                                      const std::string& failed_line,
                                      const std::string& escalation_line) {
  for (int attempts = 1; attempts <= 5; ++attempts) {
    if ((this->*step)()) {
      failures = 0;
      return true;
    }
    // A stop ends the retries at once instead of running them out.
    if (!running)
      return false;
    ++failures;
    print(failed_line + std::to_string(attempts));
    if (attempts == 5) {
      print(escalation_line);
      handle_recognition_failure();
      failures = 0;
    }
    pause(2);
  }
  return false;
}

void ArenaScript::run_pass(bool& first_pass, int& failures) {
  if (first_pass) {
    if (!is_in_arena_prepare()) {
      print("不在竞技场准备界面，等待...");
      count_failure(failures);
      pause(2);
      return;
    }
    // The count is not reset here: a start button that never shows must
    // still reach the recovery on its fifth failing pass.
    print("检测到竞技场准备界面");
    if (!click_start_battle()) {
      if (!running)  // a stop, not a button that was missing
        return;
      print("未找到开始匹配按钮");
      count_failure(failures);
      pause(2);
      return;
    }
    failures = 0;
    print("已点击开始匹配");
    first_pass = false;
  }

  if (wait_for_match_start()) {
    const bool entered = retry_with_recovery(
        &ArenaScript::enter_battle, failures,
        "进入战斗失败，尝试次数: ", "连续进入战斗失败5次，开始轮询识别所有界面");
    if (entered && wait_for_battle_end()) {
      ++match_count;
      if (options.max_matches > 0 && match_count >= options.max_matches) {
        print("已达到参与场数上限 (" + std::to_string(options.max_matches) + "场)，停止脚本");
        running = false;
        return;
      }
      if (!running)
        return;
      retry_with_recovery(&ArenaScript::click_play_again, failures, "点击再来一场失败，尝试次数: ",
                          "连续点击再来一场失败5次，开始轮询识别所有界面");
      if (!running)
        return;
      print("准备开始下一场战斗");
      pause(3);
      return;
    }
  } else {
    if (!running)  // a stop, not a time-out
      return;
    cancel_matchmaking();
    first_pass = true;
    print("匹配失败，重新开始");
    pause(2);
  }
  pause(2);
}

bool ArenaScript::is_in_arena_prepare() {
  try {
    auto frame = capture_frame();
    if (!frame)
      return false;
    if (auto found = find(*frame, "jjc_ready.png")) {
      print("识别到竞技场准备界面，置信度: " + format_confidence(found->confidence));
      return true;
    }
    print("未识别到竞技场准备界面");
    return false;
  } catch (const std::exception& error) {
    print(std::string("判断竞技场准备界面失败: ") + error.what());
    return false;
  }
}

bool ArenaScript::click_start_battle() {
  return options.battle_mode == "entertainment" ? click_entertainment_battle()
                                                : click_rank_battle();
}

bool ArenaScript::remembered_fallback(const std::string& key, const std::string& three_tries_line) {
  print(three_tries_line);
  const auto& remembered = last_click_coords[key];
  if (!remembered || !running)
    return false;
  print("使用上次点击坐标: " + format_point(*remembered));
  tap(remembered->x, remembered->y);
  pause(1);
  return true;
}

bool ArenaScript::press_button(const std::string& templ, const std::string& key,
                               const std::string& seen_line, const std::string& missed_line,
                               const std::string& three_tries_line) {
  for (int attempt = 1; attempt <= 3; ++attempt) {
    if (!running)
      return false;
    if (auto frame = capture_frame()) {
      if (auto found = find(*frame, templ)) {
        if (!running)  // the lines below tell of a tap
          return false;
        print(seen_line + format_confidence(found->confidence));
        print("点击位置: " + format_point(found->center));
        tap(found->center.x, found->center.y);
        last_click_coords[key] = found->center;
        pause(1);
        return true;
      }
    }
    print("第" + std::to_string(attempt) + missed_line);
    pause(1);
  }
  return remembered_fallback(key, three_tries_line);
}

bool ArenaScript::click_rank_battle() {
  try {
    return press_button("jjc_play_start.png", "rank_battle",
                        "识别到开始匹配按钮，置信度: ", "次未识别到开始匹配按钮",
                        "三次未识别到开始匹配按钮，尝试使用上次的坐标");
  } catch (const std::exception& error) {
    print(std::string("点击段位战失败: ") + error.what());
    return false;
  }
}

bool ArenaScript::click_entertainment_battle() {
  try {
    if (!running)
      return false;
    print("点击娱乐战进行匹配，位置: " + format_point(kEntertainmentButton));
    tap(kEntertainmentButton.x, kEntertainmentButton.y);
    last_click_coords["rank_battle"] = kEntertainmentButton;
    pause(1);
    return true;
  } catch (const std::exception& error) {
    print(std::string("点击娱乐战失败: ") + error.what());
    return false;
  }
}

bool ArenaScript::wait_for_match_start() {
  const double started = now();
  while (now() - started < 120) {
    if (!running)
      return false;
    try {
      if (auto frame = capture_frame()) {
        if (!find(*frame, "jjc_paly_end.png")) {
          print("匹配成功，战斗即将开始");
          return true;
        }
      }
    } catch (const std::exception& error) {
      print(std::string("等待匹配开始失败: ") + error.what());
    }
    pause(1);
  }
  print("匹配超时");
  return false;
}

// After a matchmaking time-out the game is still matching and would start the
// battle on its own, behind a loop that waits for the preparation screen.
// The cancel button takes it back there.
void ArenaScript::cancel_matchmaking() {
  try {
    auto frame = capture_frame();
    if (!frame)
      return;
    auto cancel = find(*frame, "jjc_paly_end.png");
    frame.reset();
    if (!cancel)
      return;
    print("取消匹配，点击位置: " + format_point(cancel->center));
    tap(cancel->center.x, cancel->center.y);
    pause(1);
  } catch (const std::exception& error) {
    print(std::string("取消匹配失败: ") + error.what());
  }
}

std::string ArenaScript::_detect_battle_state() {
  try {
    auto frame = capture_frame();
    if (!frame)
      return "in_battle";
    // One grey frame and its sums serve all seven.
    static const char* const kStates[] = {"victory", "defeat", "in_battle", "in_battle",
                                          "ended",   "ended",  "ended"};
    if (auto found = recognizer.recognize_first(frame, arena_state_templates(), kThreshold))
      return kStates[found->first];
    return "in_battle";
  } catch (const std::exception& error) {
    print(std::string("检测战斗状态失败: ") + error.what());
    return "in_battle";
  }
}

void ArenaScript::count_victory() {
  ++win_count;
  print("当前胜率: " + std::to_string(win_count) + "胜 " + std::to_string(loss_count) + "负");
  if (options.stop_on_wins > 0 && win_count >= options.stop_on_wins) {
    print("已达到胜利场次目标 (" + std::to_string(options.stop_on_wins) + "胜)，停止脚本");
    running = false;
  }
}

bool ArenaScript::wait_for_battle_end() {
  const double started = now();
  while (now() - started < 600) {
    if (!running)
      return false;
    try {
      const std::string state = _detect_battle_state();
      if (state == "victory") {
        print("战斗胜利！");
        count_victory();
        return true;
      }
      if (state == "defeat") {
        print("战斗失败！");
        ++loss_count;
        print("当前胜率: " + std::to_string(win_count) + "胜 " + std::to_string(loss_count) + "负");
        if (options.stop_on_3_losses && loss_count >= 3) {
          print("已达到失败场次目标 (3负)，停止脚本");
          running = false;
        }
        return true;
      }
      if (state == "ended") {
        print("战斗已结束（界面被跳过，判定为胜利）");
        count_victory();
        return true;
      }
    } catch (const std::exception& error) {
      print(std::string("等待战斗结束失败: ") + error.what());
    }
    pause(2);
  }
  print("战斗超时");
  return false;
}

bool ArenaScript::click_play_again() {
  try {
    return press_button("jjc_play_again.png", "play_again",
                        "识别到再来一场按钮，置信度: ", "次未识别到再来一场按钮",
                        "三次未识别到再来一场按钮，尝试使用上次的坐标");
  } catch (const std::exception& error) {
    print(std::string("点击再来一场失败: ") + error.what());
    return false;
  }
}

void ArenaScript::load_ninja_info() {
  ninja_info = load_ninja_list(get_resource_path("assets/templates/jjc/NinjiaID.json"));
}

std::string ArenaScript::get_ninja_name(const std::string& ninja_id) const {
  auto found = ninja_info.find(ninja_id);
  if (found == ninja_info.end() || found->second.name.empty())
    return "忍者" + ninja_id;
  return found->second.name;
}

TemplateUses arena_battle_templates() {
  TemplateUses uses =
      uses_in("jjc", {"jjc_gohome.png", "jjc_round_1.png", "jjc_round_2.png", "jjc_obito_tag.png"},
              kThreshold);
  append_uses(uses, uses_in("jjc", arena_state_templates(), kThreshold));
  for (const char* strip_template : {kFirstTurnTemplate, kSecondTurnTemplate}) {
    uses.push_back({std::string("jjc/") + strip_template, kThreshold, kFirstTurnStrip,
                    kFirstTurnStrip.size()});
  }
  // The skill icons the window offers, one per ninja of the shipped list.
  for (const auto& [id, ninja] :
       load_ninja_list(get_resource_path("assets/templates/jjc/NinjiaID.json")))
    uses.push_back({"jjc/ninjia_" + id + ".png", 0.7, std::nullopt, std::nullopt});
  append_uses(uses, coordinate_executor_templates());
  return uses;
}

TemplateUses arena_templates() {
  TemplateUses uses = arena_battle_templates();
  append_uses(uses, uses_in("jjc",
                            {"jjc_ready.png", "jjc_play_start.png", "jjc_paly_end.png",
                             "jjc_play_again.png"},
                            kThreshold));
  append_uses(uses,
              uses_in("jjc", shipped_template_names("jjc", arena_recovery_template), kThreshold));
  return uses;
}

}  // namespace quillet
