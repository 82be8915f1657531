#include "scripts/daily/alliance_script.h"

#include "platform/print_sink.h"
#include "scripts/common/run_control.h"
#include "scripts/common/screen_points.h"
#include "scripts/common/script_text.h"
#include "scripts/daily/daily_steps.h"

namespace quillet {

namespace {

constexpr int kFightButtonAttempts = 2;
constexpr int kPollsPerAttempt = 3;
constexpr int kClosePolls = 5;

}  // namespace

AllianceScript::AllianceScript(std::string device, std::string adb,
                               std::optional<std::string> window_title, Runtime runtime)
    : device_id(std::move(device)),
      adb_path(std::move(adb)),
      runtime_(std::move(runtime)),
      screenshot_(
          std::make_shared<Screenshot>(adb_path, device_id, std::move(window_title), runtime_)),
      mouse_(std::make_shared<MouseSimulator>(adb_path, device_id, std::nullopt, runtime_)),
      alliance_("assets/templates/alliance", runtime_),
      common_("assets/templates/common", runtime_),
      navigator_(screenshot_, mouse_, runtime_),
      battle_(screenshot_, mouse_, runtime_) {
  screenshot_->set_stop_check([this] { return stop_asked.load(); });
}

void AllianceScript::stop() {
  ask_stop(running, stop_asked);
  battle_.stop();
}

std::optional<MatchResult> AllianceScript::recognize(const std::optional<cv::Mat>& frame,
                                                     const std::string& template_name,
                                                     double threshold) {
  return alliance_.recognize(frame, template_name, threshold);
}

bool AllianceScript::wait_and_click(const std::string& template_name,
                                    const ImageRecognizer* recognizer, double interval,
                                    double threshold) {
  const ImageRecognizer& searched = recognizer ? *recognizer : alliance_;
  return find_and_tap(
             steps(), searched,
             {template_name, threshold, kDailyButtonWait, interval,
              [&](const MatchResult& found) { return seen_and_tapped_line(template_name, found); },
              [&] { return button_wait_failed(template_name, kDailyButtonWait); }})
      .has_value();
}

StepContext AllianceScript::steps() const {
  return {*screenshot_, *mouse_, *runtime_.clock, [this] { return running.load(); }};
}

void AllianceScript::_return_to_main_screen() {
  // Prescribed after a stop too: it looks where it taps and pauses in full.
  Screenshot::BackOut looking(*screenshot_);
  print("返回主界面...");
  runtime_.clock->sleep(1.0);
  tap_close_or_corner(*screenshot_, *mouse_, common_);
}

void AllianceScript::finish() {
  _return_to_main_screen();
  print("忍界联军日常任务执行完毕");
  running = false;
}

bool AllianceScript::find_first_fight_button() {
  for (int attempt = 1; attempt <= kFightButtonAttempts; ++attempt) {
    if (stopped())
      return false;
    for (int poll = 0; poll < kPollsPerAttempt; ++poll) {
      if (stopped())
        return false;
      auto frame = screenshot_->capture_frame();
      if (stopped())
        return false;
      if (auto found = recognize(frame, "fight_btn1.png")) {
        print("检测到 fight_btn1.png（置信度: " + format_confidence(found->confidence) +
              "），点击");
        mouse_->click(found->center.x, found->center.y);
        return true;
      }
      pause(1.0);
    }
    if (stopped())
      return false;
    print("第 " + std::to_string(attempt) + " 次识别失败，");
    if (attempt < kFightButtonAttempts)
      print("重试...");
  }
  return false;
}

void AllianceScript::close_result_screen() {
  mouse_->click(640, 360);
  pause(1.0);
  print("等待关闭图标...");
  for (int poll = 0; poll < kClosePolls && !stopped(); ++poll) {
    auto frame = screenshot_->capture_frame();
    if (stopped())
      return;
    if (auto close = common_.recognize(frame, "close.png", 0.7)) {
      print("识别到close.png（置信度: " + format_confidence(close->confidence) +
            "），点击: " + format_point(close->center));
      mouse_->click(close->center.x, close->center.y);
      return;
    }
    pause(1.0);
  }
  if (stopped())
    return;
  print("未识别到close.png，按坐标(1240,35)点击");
  mouse_->click(kBackCorner.x, kBackCorner.y);
}

void AllianceScript::start() {
  begin_run(running, stop_asked);
  print("开始执行忍界联军日常任务");
  if (stopped())  // stopped before it began: nothing is looked at
    return;
  if (!navigator_.ensure_main_screen()) {
    print("未在主界面，停止任务");
    running = false;
    return;
  }
  if (stopped())
    return;
  if (!navigator_.navigate_to_menu("忍界联军", &running)) {
    if (stopped())
      return;
    print("导航到忍界联军菜单失败，停止任务");
    running = false;
    return;
  }
  pause(1.5);
  if (stopped())
    return;
  print("检测试炼按钮...");
  auto frame = screenshot_->capture_frame();
  if (!frame) {
    print("截图失败，停止任务");
    running = false;
    return;
  }
  auto trial = recognize(frame, "shilian.png");
  frame.reset();
  if (!trial) {
    print("未检测到试炼按钮，停止任务");
    running = false;
    return;
  }
  if (stopped())
    return;
  print("点击试炼: " + format_point(trial->center));
  mouse_->click(trial->center.x, trial->center.y);

  pause(1.0);
  if (stopped())
    return;
  if (!wait_and_click("accept_btn.png")) {
    // A stop taps nothing more; a button that never came still backs out.
    if (!stopped())
      _return_to_main_screen();
    running = false;
    return;
  }
  pause(0.2);
  // Some states of the dialog take a second tap.
  auto again = recognize(screenshot_->capture_frame(), "accept_btn.png");
  if (again && !stopped())
    mouse_->click(again->center.x, again->center.y);
  pause(0.5);
  if (stopped())
    return;

  print("等待识别战斗按钮1...");
  if (!find_first_fight_button()) {
    print("未识别到战斗按钮1，视为今天已经挑战过联军试炼");
    finish();
    return;
  }
  pause(0.5);
  if (stopped())
    return;
  if (!wait_and_click("fight_btn2.png")) {
    _return_to_main_screen();
    running = false;
    return;
  }
  pause(0.5);
  if (stopped())
    return;
  if (!battle_.wait_for_battle_start()) {
    _return_to_main_screen();
    running = false;
    return;
  }
  if (stopped())
    return;
  battle_.click_skill(1);
  if (stopped())
    return;
  pause(0.5);
  if (stopped())
    return;
  battle_.click_auto();
  if (stopped())
    return;
  const auto outcome = battle_.wait_for_battle_end();
  if (!outcome) {
    print("战斗等待被中断");
  } else {
    print(*outcome == "victory" ? "本次联军试炼：胜利" : "本次联军试炼：失败");
  }
  if (stopped())
    return;
  close_result_screen();
  if (stopped())
    return;
  finish();
}

TemplateUses alliance_templates() {
  TemplateUses uses = uses_in(
      "alliance", {"shilian.png", "accept_btn.png", "fight_btn1.png", "fight_btn2.png"}, 0.8);
  append_uses(uses, close_or_corner_templates());
  append_uses(uses, menu_navigator_templates());
  append_uses(uses, battle_actions_templates());
  return uses;
}

}  // namespace quillet
