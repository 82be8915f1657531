#include "scripts/hot_spring/hot_spring_script.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/print_sink.h"

namespace quillet {

using namespace hot_spring;

namespace {

constexpr double kSleepSlice = 0.1;
constexpr double kPollInterval = 0.5;
constexpr int kItem1Taps = 4;

}  // namespace

HotSpringScript::HotSpringScript(std::string device, std::string adb, bool skip_selection,
                                 Runtime runtime)
    : device_id(std::move(device)),
      adb_path(std::move(adb)),
      skip_ninja_selection(skip_selection),
      runtime_(std::move(runtime)),
      screenshot_(std::make_shared<Screenshot>(adb_path, device_id, std::nullopt, runtime_)),
      mouse_(std::make_shared<MouseSimulator>(adb_path, device_id, std::nullopt, runtime_)),
      screens_(runtime_) {
  screenshot_->set_stop_check([this] { return stop_asked.load(); });
}

bool HotSpringScript::_sleep(double seconds) {
  // Counted down in slices rather than rounded to whole ones, so 0.65 s is
  // 0.65 s.
  double left = seconds;
  while (running && left > 1e-9) {
    const double nap = std::min(kSleepSlice, left);
    runtime_.clock->sleep(nap);
    left -= nap;
  }
  return running;
}

std::optional<cv::Mat> HotSpringScript::capture() {
  auto frame = screenshot_->capture_frame();
  if (frame && !frame->empty()) {
    scale_.width = frame->cols;
    scale_.height = frame->rows;
  }
  return frame;
}

bool HotSpringScript::detect(Screen screen) {
  const auto frame = capture();
  return frame && !frame->empty() && screens_.shows(*frame, screen);
}

bool HotSpringScript::wait_for(Screen screen, double seconds) {
  const double begun = runtime_.clock->monotonic();
  while (running && runtime_.clock->monotonic() - begun < seconds) {
    if (detect(screen))
      return true;
    _sleep(kPollInterval);
  }
  return false;
}

bool HotSpringScript::tap(const cv::Point& reference) {
  const cv::Point at = scale_.point(reference);
  return mouse_->click(at.x, at.y);
}

void HotSpringScript::start() {
  begin_run(running, stop_asked);
  print("开始执行自动泡温泉");
  try {
    run_baths();
  } catch (const std::exception& error) {
    // A frame the recognizer cannot search (smaller than a template) ends
    // the run with a line instead of leaving the worker unexplained.
    print(std::string("自动泡温泉失败: ") + error.what());
  }
  running = false;
}

void HotSpringScript::run_baths() {
  if (!bath_cycle())
    return;
  while (running) {
    print("本轮温泉已开始，61 分钟后继续监控下一轮");
    if (!_sleep(kMonitorInterval))
      return;
    print("开始检查温泉是否完成");
    if (!detect(Screen::kResult)) {
      print("暂未检测到温泉结果界面，继续等待下一次监控");
      continue;
    }
    if (!bath_cycle())
      return;
  }
}

// A wait cut short by a stop is no failure: the cycle ends without its line.
bool HotSpringScript::bath_cycle() {
  if (detect(Screen::kResult) && running) {
    print("检测到温泉结果界面，点击继续");
    tap(kResultContinue);
    _sleep(1.5);
  }
  if (!wait_for(Screen::kMain, 8)) {
    if (running)
      print("未检测到温泉主界面，停止任务");
    return false;
  }
  if (!running)
    return false;
  if (skip_ninja_selection) {
    print("已启用不切换忍者，跳过温泉忍者选择");
  } else {
    print("处理温泉忍者选择");
    tap(kFirstCharacterSlot);
    _sleep(1);
    if (!wait_for(Screen::kSelection, 6)) {
      if (running)
        print("未进入忍者选择界面，停止任务");
      return false;
    }
    select_ninjas();
    _sleep(1);
    if (!wait_for(Screen::kMain, 8)) {
      if (running)
        print("选择忍者后未回到温泉主界面，停止任务");
      return false;
    }
  }
  if (!add_items())
    return false;
  _sleep(1);
  print("点击享受温泉");
  // A tap the device never took starts no bath: saying the bath runs would
  // leave the spring idle for the next 61 minutes.
  if (!tap(kEnjoyButton)) {
    print("点击享受温泉失败，停止任务");
    return false;
  }
  print("自动泡温泉流程已完成");
  return true;
}

bool HotSpringScript::add_items() {
  print("添加温泉道具：道具1 +4，道具3 +1");
  for (int i = 0; i < kItem1Taps; ++i) {
    if (!running)
      return false;
    tap(kItem1Plus);
    _sleep(0.65);
  }
  _sleep(0.8);
  if (!running)
    return false;
  tap(kItem3Plus);
  _sleep(2);
  if (wait_for(Screen::kMain, 3)) {
    print("温泉道具添加后已确认仍在主界面，准备开始泡温泉");
    return true;
  }
  if (running)
    print("温泉道具添加后未确认到主界面，停止任务");
  return false;
}

}  // namespace quillet
