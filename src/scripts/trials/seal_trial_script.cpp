#include "scripts/trials/seal_trial_script.h"

#include "platform/print_sink.h"
#include "scripts/common/screen_points.h"
#include "scripts/common/script_text.h"

namespace quillet {

namespace {

const cv::Point kAutoBattle{590, 650};
const cv::Point kResultMiddle{600, 360};
constexpr double kEntryLimit = 1500;   // seconds from the round's start to the battle
constexpr double kResultLimit = 1800;  // and to its result

std::string tally(int wins, int losses) {
  return std::to_string(wins) + "胜 " + std::to_string(losses) + "负";
}

}  // namespace

SealTrialScript::SealTrialScript(std::string device, std::string adb, bool daily, Runtime runtime)
    : device_id(std::move(device)),
      adb_path(std::move(adb)),
      full_daily(daily),
      runtime_(std::move(runtime)),
      screenshot_(std::make_shared<Screenshot>(adb_path, device_id, std::nullopt, runtime_)),
      mouse_(std::make_shared<MouseSimulator>(adb_path, device_id, std::nullopt, runtime_)),
      recognizer_("assets/templates/seal_trial", runtime_),
      menu_recognizer_("assets/templates/menu", runtime_) {
  screenshot_->set_stop_check([this] { return stop_asked.load(); });
}

void SealTrialScript::start() {
  begin_run(running, stop_asked);
  print("[封印试炼] 脚本启动");
  print(std::string("[封印试炼] 日活拿满模式: ") + (full_daily ? "开启" : "关闭"));
  try {
    run();
  } catch (const std::exception& error) {
    print(std::string("[封印试炼] 脚本执行异常: ") + error.what());
  }
  running = false;
  print("[封印试炼] 脚本已停止");
}

void SealTrialScript::stop() {
  ask_stop(running, stop_asked);
  print("[封印试炼] 正在停止脚本...");
}

bool SealTrialScript::_recognize_and_click(const std::string& template_name, double threshold) {
  if (!running)
    return false;
  auto frame = capture();
  if (!frame)
    return false;
  auto found = recognizer_.recognize(*frame, template_name, threshold);
  if (!found || !running)
    return false;
  print("识别到" + template_name + "，点击位置: " + format_point(found->center));
  tap(found->center);
  return true;
}

bool SealTrialScript::_is_on_seal_trial_screen() {
  auto frame = capture();
  if (!frame)
    return false;
  FrameSearch search(recognizer_, *frame);
  return search.recognize("st_now1.png") && search.recognize("st_now2.png");
}

bool SealTrialScript::_check_battle_result_screen() {
  auto frame = capture();
  if (!frame)
    return false;
  FrameSearch search(recognizer_, *frame);
  return search.recognize("win.png") || search.recognize("defeat.png");
}

bool SealTrialScript::main_screen_seen() {
  auto frame = capture();
  return frame && menu_recognizer_.recognize(*frame, "zhanli.png");
}

void SealTrialScript::run() {
  // A step cut short by a stop did not fail: it ends the run without a line.
  if (!_ensure_main_screen()) {
    if (running)
      print("[封印试炼] 未能在主界面");
    return;
  }
  if (!_enter_seal_trial()) {
    if (running)
      print("[封印试炼] 进入封印试炼失败");
    return;
  }
  total_battles = 0;
  wins = 0;
  losses = 0;
  while (running) {
    if (!_is_on_seal_trial_screen()) {
      if (running)
        print("[封印试炼] 不在活动主界面");
      return;
    }
    if (_check_daily_complete()) {
      print("[封印试炼] 日活任务已完成，退出活动");
      _exit_to_main();
      return;
    }
    if (!play_round())
      return;
  }
}

bool SealTrialScript::_ensure_main_screen() {
  print("[步骤1] 检测是否在主界面...");
  auto frame = capture();
  if (!frame)
    return false;
  if (auto found = menu_recognizer_.recognize(*frame, "zhanli.png")) {
    print("[步骤1] 已在主界面，置信度: " + format_confidence(found->confidence));
    return true;
  }
  if (!running)
    return false;
  print("[步骤1] 不在主界面，尝试返回...");
  tap(kBackCorner);
  wait(1);
  if (!main_screen_seen())
    return false;
  print("[步骤1] 返回主界面成功");
  return true;
}

bool SealTrialScript::_enter_seal_trial() {
  print("[步骤2] 点击封印对决tag进入活动...");
  if (!_recognize_and_click("st_tag.png")) {
    print("[步骤2] 未识别到封印对决tag");
    return false;
  }
  print("[步骤2] 已点击封印对决tag，等待进入活动...");
  wait(2);
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (!running)
      return false;
    if (_is_on_seal_trial_screen()) {
      print("[步骤2] 成功进入封印试炼活动主界面");
      return true;
    }
    wait(1);
  }
  print("[步骤2] 进入活动主界面超时");
  return false;
}

bool SealTrialScript::_check_daily_complete() {
  if (!full_daily) {
    if (total_battles < 1)
      return false;
    print("[封印试炼] 非日活模式，已完成1场战斗");
    return true;
  }
  if (total_battles < 5)
    return false;
  if (wins >= 2) {
    // The line speaks of five battles whatever the count.
    print("[封印试炼] 日活完成！5场战斗，" + tally(wins, losses) + "，达到至少2胜标准");
    return true;
  }
  print("[封印试炼] 已完成5场战斗，但仅" + std::to_string(wins) + "胜，未达到2胜标准，继续战斗...");
  return false;
}

bool SealTrialScript::play_round() {
  print("[步骤3] 点击匹配按钮...");
  if (!_recognize_and_click("matching.png")) {
    wait(1);
    return true;
  }
  if (!_wait_matching()) {
    if (!running)
      return false;
    print("[封印试炼] 匹配超时或被取消");
    return true;
  }
  const double round_started = now();
  if (!_handle_pre_battle() && running)
    print("[封印试炼] 战前准备失败，继续等待进入战斗...");
  const std::string entry = wait_for_battle(round_started);
  if (entry == "skip")
    return true;
  if (entry == "handled_failed" || entry == "stopped" || !running)
    return false;  // a stop within the last look: no word of the coming tap
  print("[步骤7] 已进入战斗，等待1.5秒后点击自动战斗按钮...");
  wait(1.5);
  if (!running)
    return false;
  tap(kAutoBattle);
  print("[步骤7] 已点击自动战斗按钮");
  const std::string result = wait_for_result(round_started);
  if (result == "skip")
    return true;
  if (result == "handled_failed" || result == "stopped")
    return false;
  ++total_battles;
  if (result == "win") {
    ++wins;
    print("[封印试炼] 战斗结果: 胜利 | 战绩: " + tally(wins, losses));
  } else {
    ++losses;
    print("[封印试炼] 战斗结果: 失败 | 战绩: " + tally(wins, losses));
  }
  if (!_handle_battle_result()) {
    if (running)
      print("[封印试炼] 处理战斗结果失败");
    return false;
  }
  print("[封印试炼] 一轮战斗完成 | 战绩: " + tally(wins, losses));
  wait(2);
  return true;
}

// Each wait tests its time limit before it looks at a frame, so a battle or
// result that only shows after the limit is handled as late, not counted.
std::string SealTrialScript::wait_for_battle(double round_started) {
  while (running) {
    if (now() - round_started > kEntryLimit) {
      print("[封印试炼] 本轮战斗超过25分钟，进行异常处理...");
      const auto handled = handle_late_result();
      if (!running)
        return "stopped";
      if (handled)  // handled on screen: auto battle and the result wait follow all the same
        return *handled ? "entered" : "handled_failed";
      break;
    }
    auto frame = capture();
    if (frame && recognizer_.recognize(*frame, "fighting.png")) {
      print("[步骤6-7] 已进入战斗");
      return "entered";
    }
    frame.reset();
    wait(1);
  }
  if (!running)
    return "stopped";
  print("[封印试炼] 进入战斗超时或异常，跳过本轮...");
  return "skip";
}

std::string SealTrialScript::wait_for_result(double round_started) {
  while (running) {
    if (now() - round_started > kResultLimit) {
      print("[封印试炼] 本轮战斗超过30分钟，进行异常处理...");
      const auto handled = handle_late_result();
      if (!running)
        return "stopped";
      if (handled && !*handled)
        return "handled_failed";
      break;
    }
    if (auto frame = capture()) {
      FrameSearch search(recognizer_, *frame);
      if (search.recognize("win.png"))
        return "win";  // a frame with both marks is a win
      if (search.recognize("defeat.png"))
        return "loss";
    }
    wait(1);
  }
  if (!running)
    return "stopped";
  print("[封印试炼] 战斗异常或超时");
  return "skip";
}

std::optional<bool> SealTrialScript::handle_late_result() {
  if (!_check_battle_result_screen())
    return std::nullopt;
  print("[封印试炼] 检测到胜利/失败界面，进行战斗结束处理...");
  if (_handle_battle_result())
    return true;
  if (running)
    print("[封印试炼] 处理战斗结果失败");
  return false;
}

bool SealTrialScript::_handle_battle_result() {
  print("[步骤8] 处理战斗结果...");
  wait(2);
  tap(kResultMiddle);
  wait(1);
  for (int attempt = 0; attempt < 10 && running; ++attempt) {
    if (_is_on_seal_trial_screen()) {
      print("[步骤8] 成功返回活动主界面");
      return true;
    }
    tap(kBackCorner);
    wait(1);
  }
  if (running)
    print("[步骤8] 返回活动主界面超时");
  return false;
}

bool SealTrialScript::_wait_matching() {
  print("[步骤4] 等待匹配中...");
  bool matching = false;
  for (int attempt = 0; attempt < 5 && !matching; ++attempt) {
    if (!running)
      return false;
    auto frame = capture();
    if (frame && recognizer_.recognize(*frame, "cancel_matching.png")) {
      print("[步骤4] 已进入匹配状态");
      matching = true;
    } else {
      wait(1);
    }
  }
  if (!running)
    return false;
  if (!matching) {
    print("[步骤4] 未进入匹配状态，判定为瞬间匹配成功，直接进入战前准备阶段");
    return true;
  }
  print("[步骤4] 等待匹配成功...");
  for (int attempt = 0; attempt < 180; ++attempt) {
    if (!running)
      return false;
    auto frame = capture();
    if (frame && !recognizer_.recognize(*frame, "cancel_matching.png")) {
      print("[步骤4] 匹配成功，进入战前准备");
      wait(1);
      return true;
    }
    wait(1);
  }
  print("[步骤4] 匹配超时");
  _cancel_matching();
  return false;
}

// Matchmaking left running would carry on into the next round: it is
// cancelled, and the cancel is confirmed by the button going away.
bool SealTrialScript::_cancel_matching() {
  for (int attempt = 0; attempt < 5 && running; ++attempt) {
    auto frame = capture();
    if (frame) {
      auto button = recognizer_.recognize(*frame, "cancel_matching.png");
      if (!button) {
        print("[步骤4] 已取消匹配");
        return true;
      }
      print("[步骤4] 点击取消匹配，位置: " + format_point(button->center));
      tap(button->center);
    }
    wait(1);
  }
  if (running)
    print("[步骤4] 取消匹配失败");
  return false;
}

void SealTrialScript::_exit_to_main() {
  print("[封印试炼] 点击close按钮返回主界面...");
  for (int attempt = 0; attempt < 5 && running; ++attempt) {
    if (_recognize_and_click("close.png", 0.7)) {
      print("[封印试炼] 已点击close按钮");
      wait(2);
      break;
    }
    tap(kBackCorner);
    wait(1);
  }
  // Only the main screen itself says the event was left.
  for (int attempt = 0; attempt < 3 && running; ++attempt) {
    if (main_screen_seen()) {
      print("[封印试炼] 已返回主界面");
      return;
    }
    wait(1);
  }
  if (running)
    print("[封印试炼] 未能返回主界面，请检查游戏画面");
}

TemplateUses seal_trial_templates() {
  std::vector<std::string> names = {
      "st_now1.png",   "st_now2.png",  "win.png",      "defeat.png",
      "st_tag.png",    "matching.png", "fighting.png", "cancel_matching.png",
      "fight_pre.png", "ban1.png",     "ban2.png"};
  for (const char* portrait : SealTrialScript::ban_priority)
    names.push_back(portrait);
  TemplateUses uses = uses_in("seal_trial", names, 0.8);
  append_uses(uses, uses_in("seal_trial", {"close.png", "confirm.png"}, 0.7));
  append_uses(uses, uses_in("menu", {"zhanli.png"}, 0.8));
  return uses;
}

}  // namespace quillet
