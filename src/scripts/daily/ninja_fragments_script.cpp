#include "scripts/daily/ninja_fragments_script.h"

#include <algorithm>

#include "platform/print_sink.h"
#include "scripts/common/key_codes.h"
#include "scripts/common/screen_points.h"
#include "scripts/common/script_text.h"

namespace quillet {

namespace {

const char* const kCaptureFailed = "截图失败，停止一键扫荡忍者碎片任务";
const std::vector<std::string> kStages = {"1.png", "2.png", "3.png"};
const cv::Point kDismiss{580, 370};
const cv::Point kBack{40, 40};
const cv::Point kTopRightClose{1244, 35};

// Clears the run flag on every way out of start().
struct EndOfRun {
  std::atomic<bool>& running;
  ~EndOfRun() { running = false; }
};

}  // namespace

NinjaFragmentsScript::NinjaFragmentsScript(std::string device, std::string adb,
                                           std::optional<std::string> window_title, bool force,
                                           std::optional<std::string> record_path, Runtime runtime)
    : device_id(std::move(device)),
      adb_path(std::move(adb)),
      force_sweep(force),
      screenshot(
          std::make_shared<Screenshot>(adb_path, device_id, std::move(window_title), runtime)),
      mouse(std::make_shared<MouseSimulator>(adb_path, device_id, std::nullopt, runtime)),
      navigator(screenshot, mouse, runtime),
      recognizer("assets/templates/ninja_fragments", runtime),
      runtime_(std::move(runtime)),
      common_recognizer_("assets/templates/common", runtime_),
      menu_recognizer_("assets/templates/menu", runtime_) {
  screenshot->set_stop_check([this] { return stop_asked.load(); });
  // Without its record the sweep still runs; it only cannot skip or remember.
  try {
    record_.emplace(record_path.value_or(default_sweep_record_path()));
  } catch (const std::exception& error) {
    print(std::string("忍者碎片扫荡记录不可用，本次不记录: ") + error.what());
  }
}

// A tap is never sent once `running` has been cleared.
void NinjaFragmentsScript::click(int x, int y) {
  if (running)
    mouse->click(x, y);
}

std::optional<cv::Mat> NinjaFragmentsScript::capture_or_stop() {
  auto frame = screenshot->capture_frame();
  if (!frame) {
    print(kCaptureFailed);
    running = false;
  }
  return frame;
}

bool NinjaFragmentsScript::_sleep(double seconds) {
  const double until = runtime_.clock->monotonic() + seconds;
  while (running) {
    const double left = until - runtime_.clock->monotonic();
    if (left <= 0)
      return true;
    pause(std::min(0.2, left));
    if (_check_buy_power())
      return false;
  }
  return false;
}

bool NinjaFragmentsScript::_check_buy_power() {
  auto frame = capture_or_stop();
  if (!frame)
    return true;
  if (!recognizer.recognize(*frame, "buy_power.png", 0.8))
    return false;
  print("检测到 buy_power.png，执行停止流程");
  if (!_recognize_and_click("dont_buy.png", 0.8, false)) {
    running = false;
    return true;
  }
  click(kDismiss.x, kDismiss.y);
  pause(0.5);
  click(kDismiss.x, kDismiss.y);
  pause(0.5);
  click(kBack.x, kBack.y);
  pause(1.0);
  click(kTopRightClose.x, kTopRightClose.y);
  running = false;
  return true;
}

NinjaFragmentsScript::Look NinjaFragmentsScript::look(const std::string& name, double threshold,
                                                      bool check_buy_power) {
  if (check_buy_power && _check_buy_power())
    return {};
  auto frame = capture_or_stop();
  if (!frame)
    return {};
  return {true, recognizer.recognize(*frame, name, threshold)};
}

bool NinjaFragmentsScript::_try_recognize_and_click(const std::string& name, double threshold) {
  const Look seen = look(name, threshold, true);
  if (!seen.match)
    return false;
  click(seen.match->center.x, seen.match->center.y);
  print("点击 " + name + ": " + format_point(seen.match->center));
  return true;
}

bool NinjaFragmentsScript::_recognize_and_click(const std::string& name, double threshold,
                                                bool check_buy_power) {
  const Look seen = look(name, threshold, check_buy_power);
  if (!seen.match) {
    if (seen.searched)
      print("未识别到 " + name + "，停止一键扫荡忍者碎片任务");
    return false;
  }
  click(seen.match->center.x, seen.match->center.y);
  print("点击 " + name + ": " + format_point(seen.match->center));
  return true;
}

bool NinjaFragmentsScript::_has_template(const std::string& name, double threshold) {
  return look(name, threshold, true).match.has_value();
}

bool NinjaFragmentsScript::_wait_until_recognize_and_click(const std::string& name,
                                                           double threshold, double interval) {
  print("等待识别并点击 " + name);
  while (running) {
    if (_try_recognize_and_click(name, threshold))
      return true;
    if (!running)
      break;
    pause(interval);
  }
  return false;
}

std::optional<std::pair<std::string, MatchResult>> NinjaFragmentsScript::_recognize_stage() {
  if (_check_buy_power())
    return std::nullopt;
  auto frame = capture_or_stop();
  if (!frame)
    return std::nullopt;
  if (auto found = recognizer.recognize_first(*frame, kStages, 0.95))
    return std::make_pair(kStages[found->first], found->second);
  print("未识别到 1.png、2.png 或 3.png，停止一键扫荡忍者碎片任务");
  return std::nullopt;
}

void NinjaFragmentsScript::start() {
  begin_run(running, stop_asked);
  EndOfRun end{running};
  print("开始执行一键扫荡忍者碎片任务");
  if (!running)  // stopped before it began: nothing is looked at
    return;
  if (!navigator.ensure_main_screen()) {
    print("未检测到主界面，停止一键扫荡忍者碎片任务");
    return;
  }
  if (!running || !claim_stamina() || !_sleep(5))
    return;
  if (!navigator.navigate_to_menu("忍者", &running)) {
    if (!running)
      return;
    print("导航到忍者菜单失败，停止一键扫荡忍者碎片任务");
    return;
  }
  if (!_sleep(1.5))
    return;
  print("已打开忍者菜单");
  click(395, 100);
  print("已点击排序顺序按钮: (395, 100)");
  if (!_sleep(0.3))
    return;
  click(650, 260);
  print("已点击星级排序: (650, 260)");
  if (!_sleep(0.3))
    return;
  for (const auto& ninja : sweep_ninjas()) {
    if (!running)
      return;
    if (!force_sweep && already_swept(ninja)) {
      print("跳过已扫荡忍者: " + ninja.name);
      continue;
    }
    if (!sweep_ninja(ninja))
      return;
  }
  if (!_sleep(1))
    return;
  return_to_main_screen();
  print("所有忍者扫荡完成，已退出忍者碎片脚本");
}

bool NinjaFragmentsScript::claim_stamina() {
  print("开始领取体力");
  if (!_recognize_and_click("fuli.png") || !_sleep(2) || !_recognize_and_click("get_power.png"))
    return false;
  while (running) {
    if (!_try_recognize_and_click("get.png"))
      break;
    if (!_sleep(5))
      return false;
  }
  // Stopped in the last look (the dialog was handled there): nothing more to tap.
  if (!running)
    return false;
  click(kTopRightClose.x, kTopRightClose.y);
  print("领取体力流程结束");
  return true;
}

bool NinjaFragmentsScript::sweep_ninja(const SweepNinja& ninja) {
  print("开始扫荡忍者碎片: " + ninja.name);
  if (!running)  // the line below tells of the tap
    return false;
  click(100, 100);
  print("已点击忍者功能入口位置: (100, 100)");
  if (!_sleep(0.5))
    return false;
  for (int i = 0; i < 6; ++i) {
    mouse->press_key(kKeyDelete);
    if (!_sleep(0.1))
      return false;
  }
  print("输入忍者搜索首字母: " + ninja.name + " -> " + ninja.search_key);
  mouse->input_plain_text(ninja.search_key);
  if (!running)
    return false;
  mouse->press_key(kKeyEnter);
  if (!_sleep(0.5))
    return false;
  for (int i = 0; i < 2; ++i) {
    click(100, 160);
    if (!_sleep(0.5))
      return false;
  }
  if (!_sleep(1))
    return false;
  if (_has_template("lianhua.png"))
    return sweep_by_refine(ninja);
  if (!running)
    return false;
  print("未识别到炼化，尝试识别升星入口");
  if (_has_template("shengxing.png"))
    return sweep_by_star_up(ninja);
  if (!running)
    return false;
  print("未识别到炼化和升星，跳过当前忍者");
  return true;
}

bool NinjaFragmentsScript::sweep_by_refine(const SweepNinja& ninja) {
  print("识别到炼化，使用炼化入口");
  if (!_recognize_and_click("lianhua.png")) {
    running = false;
    return false;
  }
  while (running) {
    switch (refine_stage()) {
      case Outcome::kContinue:
        continue;
      case Outcome::kDone:
        record_sweep(ninja);
        finish_after_sweep_stop();
        return true;
      case Outcome::kNoChance:
        record_sweep(ninja);
        finish_after_sweep_stop();
        print("体力不足，停止忍者碎片扫荡任务");
        running = false;
        return false;
      case Outcome::kStop:
        return false;
    }
  }
  return false;
}

bool NinjaFragmentsScript::sweep_by_star_up(const SweepNinja& ninja) {
  print("识别到升星，使用升星入口");
  if (!_recognize_and_click("shengxing.png")) {
    running = false;
    return false;
  }
  if (!_sleep(1))
    return false;
  switch (star_up_sweep()) {
    case Outcome::kDone:
      record_sweep(ninja);
      print(ninja.name + "扫荡完成，返回搜索界面");
      click(kBack.x, kBack.y);
      pause(1.0);
      return true;
    case Outcome::kNoChance:
      record_sweep(ninja);
      print("体力不足，停止忍者碎片扫荡任务");
      running = false;
      return false;
    default:
      return false;
  }
}

NinjaFragmentsScript::Outcome NinjaFragmentsScript::refine_stage() {
  if (!_sleep(2))
    return Outcome::kStop;
  click(930, 560);
  print("已点击扫荡确认位置: (930, 560)");
  if (!_sleep(1))
    return Outcome::kStop;
  auto stage = _recognize_stage();
  if (!stage) {
    if (!running)
      return Outcome::kStop;
    click(kDismiss.x, kDismiss.y);
    print("未识别到阶段模板，点击返回位置: (580, 370)");
    return Outcome::kDone;  // no stage left: this ninja is finished
  }
  const cv::Point at = stage->second.center;
  print("点击 " + stage->first + ": " + format_point(at));
  click(at.x, at.y);
  if (!_wait_until_recognize_and_click("saodang.png") || !_sleep(0.5))
    return Outcome::kStop;
  if (_has_template("no_chance.png")) {
    print("检测到 no_chance.png，当前忍者扫荡完成");
    click(kDismiss.x, kDismiss.y);
    return Outcome::kNoChance;
  }
  if (!running)
    return Outcome::kStop;
  // Stage 2 asks for one follow-up sweep, stage 3 for two, stage 1 for none.
  const long follow_ups = std::find(kStages.begin(), kStages.end(), stage->first) - kStages.begin();
  for (long i = 0; i < follow_ups; ++i) {
    if (!_wait_until_recognize_and_click("saodang1.png"))
      return Outcome::kStop;
  }
  if (!_sleep(1))
    return Outcome::kStop;
  click(kDismiss.x, kDismiss.y);
  if (!_sleep(1))
    return Outcome::kStop;
  click(kDismiss.x, kDismiss.y);
  return Outcome::kContinue;
}

NinjaFragmentsScript::Outcome NinjaFragmentsScript::star_up_sweep() {
  if (!_sleep(2))
    return Outcome::kStop;
  auto stage = _recognize_stage();
  if (!stage) {
    if (!running)
      return Outcome::kStop;
    print("未识别到阶段模板，结束扫荡");
    return Outcome::kDone;
  }
  print("识别到 " + stage->first + "，点击一键扫荡坐标 (1110, 645)");
  click(1110, 645);
  if (!_sleep(0.5))
    return Outcome::kStop;
  auto frame = capture_or_stop();
  if (!frame)
    return Outcome::kStop;
  if (recognizer.recognize(*frame, "buy_power.png", 0.8)) {
    print("检测到 buy_power.png，点击 dont_buy.png");
    _recognize_and_click("dont_buy.png", 0.8, false);
    print("视为体力不足，执行返回主界面操作...");
    click(600, 360);
    pause(0.5);
    return_to_main_screen();
    print("体力不足，结束当前忍者扫荡");
    return Outcome::kNoChance;
  }
  if (recognizer.recognize(*frame, "no_chance.png", 0.8)) {
    print("检测到 no_chance.png，体力不足");
    click(kDismiss.x, kDismiss.y);
    return Outcome::kNoChance;
  }
  print("体力充足，等待扫荡完成...");
  if (!_sleep(2.5))
    return Outcome::kStop;
  return Outcome::kDone;
}

void NinjaFragmentsScript::finish_after_sweep_stop() {
  pause(0.5);
  click(kBack.x, kBack.y);
  pause(2.0);
  print("扫荡循环停止后已返回: (40, 40)");
}

void NinjaFragmentsScript::return_to_main_screen() {
  print("返回主界面...");
  pause(1.0);
  if (auto frame = screenshot->capture_frame()) {
    if (auto close = common_recognizer_.recognize(*frame, "close.png", 0.7)) {
      print("识别到close.png（置信度: " + format_confidence(close->confidence) +
            "），点击: " + format_point(close->center));
      click(close->center.x, close->center.y);
    } else {
      print("未识别到close.png，按坐标(1240,35)点击");
      click(kBackCorner.x, kBackCorner.y);
    }
    pause(1.0);
  }
  // A stop left the close step untapped: there is nothing to confirm, and a
  // warning would report the stop as a failure.
  if (!running)
    return;
  if (auto frame = screenshot->capture_frame()) {
    if (auto home = menu_recognizer_.recognize(*frame, "zhanli.png", 0.7)) {
      print("已成功返回主界面（识别到zhanli.png，置信度: " + format_confidence(home->confidence) +
            "）");
    } else {
      print("警告: 未能确认回到主界面");
    }
  }
}

bool NinjaFragmentsScript::already_swept(const SweepNinja& ninja) {
  if (!record_)
    return false;
  try {
    return record_->is_swept(ninja.name, runtime_.clock->now());
  } catch (const std::exception& error) {
    print(std::string("读取忍者碎片扫荡记录失败: ") + error.what());
    return false;
  }
}

void NinjaFragmentsScript::record_sweep(const SweepNinja& ninja) {
  if (!record_)
    return;
  try {
    const std::string at = record_->record(ninja.name, ninja.search_key, runtime_.clock->now());
    print("已记录忍者碎片扫荡完成: " + ninja.name + " @ " + at);
  } catch (const std::exception& error) {
    print(std::string("记录忍者碎片扫荡失败: ") + error.what());
  }
}

TemplateUses ninja_fragments_templates() {
  const std::string dir = "ninja_fragments";
  TemplateUses uses = uses_in(dir, kStages, 0.95);
  append_uses(uses, uses_in(dir,
                            {"buy_power.png", "dont_buy.png", "fuli.png", "get_power.png",
                             "get.png", "lianhua.png", "shengxing.png", "no_chance.png"},
                            0.8));
  append_uses(uses, uses_in(dir, {"saodang.png", "saodang1.png"}, 0.7));
  append_uses(uses, uses_in("common", {"close.png"}, 0.7));
  append_uses(uses, uses_in("menu", {"zhanli.png"}, 0.7));
  append_uses(uses, menu_navigator_templates());
  return uses;
}

}  // namespace quillet
