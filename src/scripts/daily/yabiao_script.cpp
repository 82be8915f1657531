#include "scripts/daily/yabiao_script.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/print_sink.h"
#include "scripts/common/run_control.h"
#include "scripts/common/screen_points.h"
#include "scripts/common/script_text.h"
#include "scripts/common/secret_text.h"
#include "scripts/daily/daily_steps.h"
#include "utils/text.h"

namespace quillet {

namespace {

namespace fs = std::filesystem;

const char* const kGradeDir = "assets/templates/organization/yabiao/good_level";
constexpr int kGradeMisses = 3;
// The go button gets a few looks a second apart before the escort is left.
constexpr int kGoAttempts = 5;

// The road events in the order they are answered.
const std::vector<std::string>& question_events() {
  static const std::vector<std::string> names = {
      "option.png",     "continue_go.png", "continue_go_2.png", "option_2.png", "refresh.png",
      "mysterious.png", "trader.png",      "gala.png",          "kankuro.png",  "villager.png",
      "kai.png",        "temari.png",      "maji.png"};
  return names;
}

bool is_target(const std::string& grade) {
  return grade == "level_S" || grade == "level_SS";
}

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Characters, not bytes: a password may hold more than ASCII.
size_t character_count(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

std::vector<MatchResult> distinct_matches(const std::vector<MatchResult>& positions,
                                          cv::Size template_size) {
  std::vector<MatchResult> kept;
  for (const auto& position : positions) {
    const bool near_kept = std::any_of(kept.begin(), kept.end(), [&](const MatchResult& k) {
      return std::abs(k.center.x - position.center.x) * 2 < template_size.width &&
             std::abs(k.center.y - position.center.y) * 2 < template_size.height;
    });
    if (!near_kept)
      kept.push_back(position);
  }
  return kept;
}

YabiaoScript::YabiaoScript(std::string device, std::string adb,
                           std::optional<std::string> window_title,
                           std::optional<std::string> tow_password, bool twice, Runtime runtime)
    : double_run(twice),
      executor_(std::move(device), std::move(adb), std::move(window_title), "assets/scripts",
                "daily_scripts.json", runtime),
      runtime_(std::move(runtime)),
      tow_password_(tow_password && !tow_password->empty() ? std::move(tow_password)
                                                           : std::nullopt),
      escort_("assets/templates/organization/yabiao", runtime_),
      grades_(kGradeDir, runtime_),
      question_("assets/templates/organization/yabiao/question", runtime_),
      common_("assets/templates/common", runtime_) {}

// A tap is never sent once the run flag has been cleared.
void YabiaoScript::tap(const MatchResult& found) {
  if (running())
    executor_.mouse->click(found.center.x, found.center.y);
}

std::optional<MatchResult> YabiaoScript::poll_until_seen(const ImageRecognizer& recognizer,
                                                         const std::string& template_name) {
  // Back to back, paced by the captures alone; bounded so that a button the
  // game never shows cannot hold the run (or a daily pipeline) for ever.
  const double deadline = runtime_.clock->monotonic() + kDailyButtonWait;
  while (running()) {
    if (auto found = recognizer.recognize(executor_.screenshot->capture_frame(), template_name))
      return found;
    if (runtime_.clock->monotonic() >= deadline) {
      print(button_wait_failed(template_name, kDailyButtonWait));
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::vector<std::string> YabiaoScript::grade_files(bool good_suffix) const {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fs::u8path(grades_.template_dir()), error)) {
    const std::string name = entry.path().filename().u8string();
    const std::string folded = ascii_lower(name);
    const bool good = ends_with(folded, "_good.png");
    if (ends_with(folded, ".png") && good == good_suffix)
      names.push_back(name);
  }
  // A directory's own order differs between file systems.
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<CargoGrade> YabiaoScript::detect_good_levels(bool good_suffix) {
  auto frame = executor_.screenshot->capture_frame();
  if (!frame) {
    print("截图失败，无法检测货物等级");
    return std::nullopt;
  }
  if (!fs::is_directory(fs::u8path(grades_.template_dir()))) {
    print(std::string("货物等级模板目录不存在: ") + kGradeDir);
    return std::nullopt;
  }
  std::optional<CargoGrade> best;
  for (const auto& file : grade_files(good_suffix)) {
    auto found = grades_.recognize(frame, file);
    if (!found || (best && found->confidence <= best->confidence))
      continue;
    std::string grade = file.substr(0, file.size() - 4);
    if (good_suffix)
      grade = grade.substr(0, grade.size() - 5);
    best = CargoGrade{grade, found->center, found->confidence};
  }
  if (!best) {
    print("未检测到货物等级");
    return std::nullopt;
  }
  print(std::string("检测到货物等级") + (good_suffix ? "（_good）" : "") + ": " + best->grade +
        "，位置: " + format_point(best->position) +
        "，置信度: " + format_confidence(best->confidence));
  return best;
}

std::optional<std::string> YabiaoScript::refresh_until_target() {
  while (running()) {
    auto grade = detect_good_levels(false);
    // A grade read while the stop came is not reached: the escort ends
    // as interrupted, without setting off.
    if (!running())
      return std::nullopt;
    if (!grade) {
      print("未检测到货物等级");
      return std::string("no_good");
    }
    if (is_target(grade->grade)) {
      print("货物等级满足条件: " + grade->grade + "，停止刷新");
      return grade->grade;
    }
    print("货物等级不满足（" + grade->grade + "），点击刷新...");
    auto frame = executor_.screenshot->capture_frame();
    if (!frame || !running())
      continue;
    auto button = escort_.recognize_first(frame, {"refresh.png", "refresh2.png"});
    frame.reset();
    if (button) {
      print("点击刷新按钮: " + format_point(button->second.center));
      tap(button->second);
      pause_while_running(*runtime_.clock, executor_.running, 1.0);
      _check_and_confirm_tow_password();
      pause_while_running(*runtime_.clock, executor_.running, 1.0);
    } else {
      print("未检测到刷新按钮");
      pause_while_running(*runtime_.clock, executor_.running, 1.0);
    }
  }
  return std::nullopt;
}

std::optional<std::string> YabiaoScript::_refresh_second_until_target() {
  while (running()) {
    auto grade = detect_good_levels(true);
    if (!running())
      return std::nullopt;
    if (!grade) {
      print("未检测到货物等级，重试...");
      continue;
    }
    if (is_target(grade->grade)) {
      print("货物等级满足条件: " + grade->grade + "，停止刷新");
      return grade->grade;
    }
    print("货物等级不满足（" + grade->grade + "），点击 refresh_good...");
    auto frame = executor_.screenshot->capture_frame();
    if (!frame || !running())
      continue;
    auto button = escort_.recognize_first(frame, {"refresh_good.png", "refresh_good2.png"});
    frame.reset();
    if (!button) {
      print("未检测到 refresh_good 按钮");
      continue;
    }
    print("点击 refresh_good: " + format_point(button->second.center));
    tap(button->second);
    pause_while_running(*runtime_.clock, executor_.running, 1.0);
    _check_and_confirm_tow_password();
    pause_while_running(*runtime_.clock, executor_.running, 2.0);
  }
  return std::nullopt;
}

bool YabiaoScript::click_go() {
  if (!running())
    return false;
  auto frame = executor_.screenshot->capture_frame();
  if (!frame) {
    print("截图失败，无法点击出发按钮");
    return false;
  }
  if (!running())
    return false;
  if (auto go = escort_.recognize(frame, "go.png")) {
    print("点击出发按钮: " + format_point(go->center));
    tap(*go);
    return true;
  }
  print("未检测到出发按钮");
  return false;
}

bool YabiaoScript::click_ensure_hint() {
  print("等待确认提示出现...");
  return find_and_tap_within("ensure_hint.png", [](const MatchResult& hint) {
    return "检测到确认提示（置信度: " + format_confidence(hint.confidence) +
           "），点击: " + format_point(hint.center);
  });
}

bool YabiaoScript::wait_and_click(const std::string& template_name) {
  print("等待检测: " + template_name + "...");
  return find_and_tap_within(template_name, [&](const MatchResult& found) {
    return seen_and_tapped_line(template_name, found);
  });
}

StepContext YabiaoScript::steps() const {
  return {*executor_.screenshot, *executor_.mouse, *runtime_.clock, [this] { return running(); }};
}

bool YabiaoScript::find_and_tap_within(const std::string& template_name,
                                       std::function<std::string(const MatchResult&)> seen) {
  // Back to back, paced by the captures alone; bounded so that a button the
  // game never shows cannot hold the run (or a daily pipeline) for ever.
  return find_and_tap(steps(), escort_,
                      {template_name, 0.8, kDailyButtonWait, 0, std::move(seen),
                       [&] { return button_wait_failed(template_name, kDailyButtonWait); }})
      .has_value();
}

bool YabiaoScript::answer_question(const cv::Mat& frame) {
  const auto positions = question_.recognize_all(frame, "option.png", 0.8);
  if (positions.empty())
    return false;
  const cv::Point extent = positions.front().bottom_right - positions.front().top_left;
  const auto options = distinct_matches(positions, cv::Size(extent.x, extent.y));
  const auto topmost = std::min_element(
      options.begin(), options.end(),
      [](const MatchResult& a, const MatchResult& b) { return a.center.y < b.center.y; });
  print("检测到 " + std::to_string(options.size()) +
        " 个选项，点击偏上的: " + format_point(topmost->center));
  tap(*topmost);
  return true;
}

bool YabiaoScript::handle_question_refresh() {
  pause_while_running(*runtime_.clock, executor_.running, 2.0);
  auto grade = _refresh_second_until_target();
  if (!grade)
    return false;
  if (!wait_and_click("continue_go.png"))
    return false;
  if (*grade != "level_SS")
    click_ensure_hint();
  return true;
}

bool YabiaoScript::handle_question_loop() {
  std::vector<std::string> events;
  for (const auto& name : question_events()) {
    if (fs::exists(fs::u8path(question_.template_dir()) / fs::u8path(name)))
      events.push_back(name);
  }
  while (running()) {
    auto frame = executor_.screenshot->capture_frame();
    if (!running())
      return false;
    if (!frame)
      continue;
    if (auto receiver = escort_.recognize(frame, "receiver.png")) {
      print("检测到收镖点（置信度: " + format_confidence(receiver->confidence) +
            "），点击: " + format_point(receiver->center));
      tap(*receiver);
      return true;
    }
    auto seen = question_.recognize_first(frame, events);
    if (!seen)
      continue;
    const std::string& event = events[seen->first];
    const MatchResult& found = seen->second;
    print("检测到事件: " + event + "（置信度: " + format_confidence(found.confidence) + "）");
    if (event == "option.png") {
      answer_question(*frame);
    } else if (event == "refresh.png") {
      print("点击 refresh: " + format_point(found.center));
      tap(found);
      frame.reset();
      if (!handle_question_refresh())
        return false;
    } else {
      print("点击 " + event + ": " + format_point(found.center));
      tap(found);
    }
    frame.reset();
    pause_while_running(*runtime_.clock, executor_.running, 1.0);
  }
  return false;
}

void YabiaoScript::_check_and_confirm_tow_password() {
  if (!running())
    return;
  auto dialog = common_.recognize(executor_.screenshot->capture_frame(), "tow_password.png");
  if (!dialog || !running())
    return;
  print("检测到二级密码确认框（置信度: " + format_confidence(dialog->confidence) +
        "），开始输入密码");
  if (!tow_password_) {
    print("未设置二级密码，跳过确认");
    return;
  }
  confirm_tow_password();
}

void YabiaoScript::confirm_tow_password() {
  if (!tow_password_ || !running())
    return;
  print("输入二级密码（" + std::to_string(character_count(*tow_password_)) + "位）...");
  type_secret_text(runtime_, executor_.adb_path, executor_.device_id, *tow_password_,
                   "输入二级密码失败: ");
  pause_while_running(*runtime_.clock, executor_.running, 1.0);
  print("等待并点击确认输入按钮（tow_password_enter）...");
  auto enter = poll_until_seen(common_, "tow_password_enter.png");
  if (!enter || !running())
    return;
  print("点击 tow_password_enter: " + format_point(enter->center));
  tap(*enter);
  pause_while_running(*runtime_.clock, executor_.running, 1.0);
  print("等待并点击最终确认按钮（tow_password_ensure）...");
  auto ensure = poll_until_seen(common_, "tow_password_ensure.png");
  if (!ensure || !running())
    return;
  print("点击 tow_password_ensure: " + format_point(ensure->center));
  tap(*ensure);
}

void YabiaoScript::_exit_yabiao_and_return_main() {
  print("尝试退出押镖界面，返回主界面...");
  pause_while_running(*runtime_.clock, executor_.running, 1.0);
  if (auto out = escort_.recognize(executor_.screenshot->capture_frame(), "out.png")) {
    print("检测到 out.png（置信度: " + format_confidence(out->confidence) +
          "），点击: " + format_point(out->center));
    tap(*out);
    return;
  }
  print("未识别到 out.png，按坐标(1240, 35)点击返回");
  executor_.mouse->click(kBackCorner.x, kBackCorner.y);
}

bool YabiaoScript::set_off(const std::string& grade) {
  if (!running())
    return false;
  for (int attempt = 1; !click_go(); ++attempt) {
    if (!running())
      return false;
    if (attempt >= kGoAttempts) {
      print("出发按钮始终未出现，退出押镖");
      _exit_yabiao_and_return_main();
      return false;
    }
    pause_while_running(*runtime_.clock, executor_.running, 1.0);
  }
  if (grade != "level_SS")
    click_ensure_hint();
  return true;
}

bool YabiaoScript::_run_once() {
  if (!executor_.execute_script(kNavigationScript)) {
    print("押镖导航失败或被中断");
    return false;
  }
  std::string grade;
  for (int misses = 0;;) {
    if (!running())
      return false;
    auto reached = refresh_until_target();
    if (!reached) {
      print("押镖刷新被中断");
      return false;
    }
    if (*reached != "no_good") {
      grade = *reached;
      break;
    }
    ++misses;
    print("第 " + std::to_string(misses) + " 次未检测到货物等级");
    if (misses >= kGradeMisses) {
      print("连续3次未检测到货物等级，视为已无押镖次数");
      _exit_yabiao_and_return_main();
      return false;
    }
  }
  if (!set_off(grade))
    return false;
  if (!handle_question_loop()) {
    print("押镖事件循环被中断");
    return false;
  }
  if (!wait_and_click("finish.png"))
    return false;
  pause_while_running(*runtime_.clock, executor_.running, 3.0);
  return wait_and_click("finish.png");
}

void YabiaoScript::start() {
  print("开始执行押镖任务");
  executor_.start();
  if (!_run_once()) {
    executor_.stop();
    return;
  }
  print("第一次押镖任务执行完毕");
  if (double_run && running()) {
    print("连续模式：等待 5 秒后执行第二次押镖...");
    pause_while_running(*runtime_.clock, executor_.running, 5.0);
    // A stop is no failure of the second escort: the run just ends.
    if (!running())
      return;
    if (!_run_once()) {
      const bool stopped = !running();
      executor_.stop();
      if (!stopped)
        print("第二次押镖任务未能完成");
      return;
    }
    print("第二次押镖任务执行完毕");
  }
  executor_.stop();
  print("押镖任务全部执行完毕");
}

TemplateUses yabiao_templates() {
  const std::string dir = "organization/yabiao";
  TemplateUses uses =
      uses_in(dir,
              {"refresh.png", "refresh2.png", "refresh_good.png", "refresh_good2.png", "go.png",
               "ensure_hint.png", "continue_go.png", "receiver.png", "out.png", "finish.png"},
              0.8);
  append_uses(uses, uses_in(dir + "/good_level",
                            shipped_template_names(dir + "/good_level",
                                                   [](const std::string& name) {
                                                     return ends_with(ascii_lower(name), ".png");
                                                   }),
                            0.8));
  append_uses(uses, uses_in(dir + "/question", question_events(), 0.8));
  append_uses(
      uses,
      uses_in("common", {"tow_password.png", "tow_password_enter.png", "tow_password_ensure.png"},
              0.8));
  append_uses(uses, coordinate_executor_templates());
  return uses;
}

}  // namespace quillet
