#include "scripts/talisman/ninja_talisman_script.h"

#include <algorithm>

#include "platform/print_sink.h"
#include "scripts/common/script_text.h"
#include "scripts/common/secret_text.h"
#include "scripts/talisman/talisman_daruma.h"
#include "scripts/talisman/talisman_text.h"

namespace quillet {

namespace {

using State = NinjaTalismanScript::State;

constexpr double kTypingTimeout = 8.0;

}  // namespace

NinjaTalismanScript::NinjaTalismanScript(std::string device, std::string adb,
                                         std::optional<std::string> window_title,
                                         std::optional<std::string> tow_password, Runtime runtime)
    : device_id(std::move(device)),
      adb_path(std::move(adb)),
      screenshot(
          std::make_shared<Screenshot>(adb_path, device_id, std::move(window_title), runtime)),
      mouse(std::make_shared<MouseSimulator>(adb_path, device_id, std::nullopt, runtime)),
      navigator(screenshot, mouse, runtime),
      runtime_(std::move(runtime)),
      tow_password_(tow_password && !tow_password->empty() ? std::move(tow_password)
                                                           : std::nullopt),
      talisman_("assets/templates/ninja_talisman", runtime_),
      common_("assets/templates/common", runtime_) {
  screenshot->set_stop_check([this] { return stop_asked.load(); });
}

State NinjaTalismanScript::current_state() {
  auto frame = screenshot->capture_frame();
  if (!frame)
    return State::kUnknown;
  if (FrameSearch(common_, frame).recognize("tow_password.png", 0.8))
    return State::kPassword;
  FrameSearch search(talisman_, std::move(frame));
  if (search.recognize("inventory_full.png", 0.8))
    return State::kFull;
  if (search.recognize("continue.png", 0.75) || search.recognize("congrats.png", 0.72))
    return State::kResult;
  if (search.recognize("one_click_wish.png", 0.8))
    return State::kDraw;
  if (search.recognize("quality_button.png", 0.8) || search.recognize("get_talisman.png", 0.8))
    return State::kInventory;
  return State::kUnknown;
}

State NinjaTalismanScript::wait_state(std::initializer_list<State> wanted, double limit) {
  const double deadline = runtime_.clock->monotonic() + limit;
  std::optional<State> last;
  while (running && runtime_.clock->monotonic() < deadline) {
    last = current_state();
    if (std::find(wanted.begin(), wanted.end(), *last) != wanted.end())
      return *last;
    pause(0.6);
  }
  return last.value_or(State::kTimeout);
}

bool NinjaTalismanScript::tap_template(const ImageRecognizer& recognizer, const std::string& name,
                                       double threshold) {
  auto found = recognizer.recognize(screenshot->capture_frame(), name, threshold);
  if (!found)
    return false;
  print("[忍符] 点击 " + name + ": " + format_point(found->center));
  click(found->center.x, found->center.y);
  return true;
}

void NinjaTalismanScript::type_password() {
  if (!tow_password_ || !running)
    return;
  print("[忍符] 输入二级密码（" + std::to_string(secret_length(*tow_password_)) + " 位）");
  // The helper masks the password in every failure line, a time-out's
  // argument vector included; the device's exit status is not a failure here.
  SecretTyping how;
  how.timeout = kTypingTimeout;
  how.exit_status_matters = false;
  type_secret_text(runtime_, adb_path, device_id, *tow_password_, "[忍符] 输入二级密码失败: ", how);
}

bool NinjaTalismanScript::handle_password() {
  auto dialog = common_.recognize(screenshot->capture_frame(), "tow_password.png", 0.8);
  if (!dialog)
    return true;
  print("[忍符] 检测到二级密码确认框，勾选当日不再提示");
  const cv::Point corner = dialog->top_left;
  click(corner.x + 45, corner.y + 271);
  pause(0.3);
  if (tow_password_) {
    click(corner.x + 90, corner.y + 205);
    pause(0.3);
    type_password();
    pause(0.5);
    if (tap_template(common_, "tow_password_enter.png", 0.72))
      pause(0.6);
  }
  if (!tap_template(common_, "tow_password_ensure.png", 0.72)) {
    print("[忍符] 密码确认按钮未识别，使用相对坐标");
    click(corner.x + 475, corner.y + 350);
  }
  pause(1.2);
  if (current_state() == State::kPassword) {
    print("[忍符] 二级密码仍未解除，请检查是否已设置正确密码");
    return false;
  }
  print("[忍符] 二级密码已处理");
  return true;
}

void NinjaTalismanScript::close_top_right() {
  if (tap_template(talisman_, "close_top_right.png", 0.75))
    return;
  print("[忍符] 未识别到右上角关闭，使用固定坐标");
  click(1235, 35);
}

void NinjaTalismanScript::continue_result() {
  if (!tap_template(talisman_, "continue.png", 0.75) &&
      !tap_template(talisman_, "congrats.png", 0.7)) {
    print("[忍符] 未识别到继续按钮，点击屏幕中央");
    click(640, 360);
  }
  pause(1.2);
}

std::optional<bool> NinjaTalismanScript::step_past(State state) {
  switch (state) {
    case State::kPassword:
      return handle_password();
    case State::kResult:
      continue_result();
      return true;
    case State::kFull:
      close_top_right();
      pause(1.0);
      return true;
    default:
      return std::nullopt;
  }
}

bool NinjaTalismanScript::open_draw_page() {
  for (int pass = 0; pass < 5; ++pass) {
    if (!running)
      return false;
    const State state = current_state();
    if (state == State::kDraw)
      return true;
    if (auto passed = step_past(state)) {
      if (!*passed)
        return false;
    } else if (state == State::kInventory) {
      if (!tap_template(talisman_, "get_talisman.png", 0.75)) {
        print("[忍符] 未识别到「获取忍符」，使用固定坐标");
        click(268, 690);
      }
      pause(2.0);
    } else {
      pause(1.0);
    }
  }
  return running && current_state() == State::kDraw;
}

bool NinjaTalismanScript::reach_bag() {
  for (int pass = 0; pass < 6; ++pass) {
    if (!running)
      return false;
    const State state = current_state();
    if (state == State::kInventory)
      return true;
    if (auto passed = step_past(state)) {
      if (!*passed)
        return false;
    } else if (state == State::kDraw) {
      close_top_right();
      pause(1.2);
    } else {
      pause(1.0);
    }
  }
  return running && current_state() == State::kInventory;
}

bool NinjaTalismanScript::prepare() {
  for (int pass = 0; pass < 6; ++pass) {
    if (!running)
      return false;
    const State state = current_state();
    if (state == State::kDraw)
      return true;
    if (state == State::kInventory)
      return open_draw_page();
    if (auto passed = step_past(state)) {
      if (!*passed)
        return false;
      continue;
    }
    if (navigator.ensure_main_screen()) {
      print("[忍符] 已确认主界面，导航到「忍符」");
      if (navigator.navigate_to_menu("忍符", &running)) {
        pause(2.0);
        continue;
      }
    }
    pause(1.0);
  }
  print("[忍符] 无法进入忍符页面");
  return false;
}

bool NinjaTalismanScript::daruma_lit_now() {
  auto frame = screenshot->capture_frame();
  if (!frame)
    return false;
  try {
    const auto means = talisman::daruma_brightness(*frame);
    const bool lit = talisman::daruma_lit(means);
    print("[忍符] 右侧达摩亮度 " + talisman::one_decimal(means.right) + " / 左侧 " +
          talisman::one_decimal(means.left) + " -> " + (lit ? "点亮" : "普通"));
    return lit;
  } catch (const std::exception& error) {
    print(std::string("[忍符] 达摩亮度检测失败: ") + error.what());
    return false;
  }
}

std::optional<bool> NinjaTalismanScript::handle_interruption(State state) {
  if (state == State::kPassword)
    return handle_password();
  if (state == State::kFull)
    return bag_full();
  return std::nullopt;
}

bool NinjaTalismanScript::count_failure(int& failures, const std::string& line) {
  ++failures;
  print(line);
  if (failures >= kMostFailures)
    return false;
  pause(1.0);
  return true;
}

bool NinjaTalismanScript::one_wish(int& failures) {
  if (!open_draw_page()) {
    if (running)
      print("[忍符] 当前不在抽取界面，停止");
    return false;
  }
  const State page = current_state();
  if (auto handled = handle_interruption(page))
    return *handled;
  if (page != State::kDraw) {
    pause(1.0);
    return true;
  }
  if (!tap_template(talisman_, "one_click_wish.png", 0.75))
    return count_failure(failures, "[忍符] 未识别到「一键许愿」按钮");
  const State outcome =
      wait_state({State::kResult, State::kFull, State::kPassword, State::kInventory}, 120);
  if (!running)
    return false;
  if (auto handled = handle_interruption(outcome))
    return *handled;
  if (outcome == State::kInventory)
    return open_draw_page();
  if (outcome == State::kDraw)
    return count_failure(failures, "[忍符] 未检测到许愿结果，重试 " + std::to_string(failures + 1) +
                                       "/" + std::to_string(kMostFailures));
  if (outcome != State::kResult)
    return count_failure(failures, "[忍符] 等待超时，重试 " + std::to_string(failures + 1) + "/" +
                                       std::to_string(kMostFailures));
  continue_result();
  State after = wait_state(
      {State::kDraw, State::kFull, State::kPassword, State::kInventory, State::kResult}, 20);
  if (auto handled = handle_interruption(after))
    return *handled;
  if (after == State::kResult) {
    continue_result();
    after = current_state();
  }
  if (after == State::kDraw && daruma_lit_now()) {
    print("[忍符] 最右达摩点亮，手动点一次");
    click(1040, 330);
    pause(1.2);
    handle_password();
    if (current_state() == State::kResult)
      continue_result();
    pause(0.8);
  }
  failures = 0;
  return true;
}

void NinjaTalismanScript::start() {
  begin_run(running, stop_asked);
  print("[忍符] 开始自动抽取忍符");
  try {
    if (!prepare()) {
      // A stop during the way in still ends with the stopped line.
      const bool stopped = stop_asked.load();
      running = false;
      if (stopped)
        print("[忍符] 自动抽取忍符已停止");
      return;
    }
    int failures = 0;
    while (running && one_wish(failures)) {
    }
  } catch (const std::exception& error) {
    // A frame the recognizer cannot search (smaller than a template) ends
    // the run with a line instead of leaving the worker unexplained.
    print(std::string("[忍符] 自动抽取忍符失败: ") + error.what());
  }
  running = false;
  print("[忍符] 自动抽取忍符已停止");
}

TemplateUses ninja_talisman_templates() {
  const std::string dir = "ninja_talisman";
  TemplateUses uses = uses_in(
      dir, {"inventory_full.png", "one_click_wish.png", "quality_button.png", "get_talisman.png"},
      0.8);
  append_uses(uses, uses_in(dir,
                            {"continue.png", "close_top_right.png", "purple_option.png",
                             "upgrade_button.png", "confirm_upgrade.png"},
                            0.75));
  append_uses(uses, uses_in(dir, {"congrats.png"}, 0.72));
  append_uses(uses, uses_in(dir, {"level_one.png"}, 0.66));
  append_uses(uses, uses_in(dir, {"speed_icon.png"}, 0.55));
  append_uses(uses, uses_in("common", {"tow_password.png"}, 0.8));
  append_uses(uses, uses_in("common", {"tow_password_enter.png", "tow_password_ensure.png"}, 0.72));
  append_uses(uses, menu_navigator_templates());
  return uses;
}

}  // namespace quillet
