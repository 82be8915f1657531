#pragma once

#include <functional>
#include <optional>
#include <string>

#include "adb/screenshot.h"
#include "image_recognition/image_recognizer.h"
#include "mouse/mouse_simulator.h"
#include "platform/clock.h"

namespace quillet {

// What the steps of a script work with: its device seam, its clock and its
// run flag, asked one way (`going_on()`: false once a stop was asked).
struct StepContext {
  Screenshot& screenshot;
  MouseSimulator& mouse;
  Clock& clock;
  std::function<bool()> going_on;
};

// Taps `point` unless the run was stopped: a tap is never sent after a stop.
// True when the tap was sent and the device took it.
bool tap_unless_stopped(const StepContext& steps, const cv::Point& point);

// "检测到 {name}（置信度: {c}），点击: ({x}, {y})": the daily chores' line for a
// button found and tapped.
std::string seen_and_tapped_line(const std::string& name, const MatchResult& found);

// One find-and-tap on fresh captures: looks for `name` at `threshold` until
// it is seen, the run stops, or `wait` seconds have passed (0: one look),
// `interval` seconds apart (a stop ends the pause). What a look found is
// never tapped after a stop. The caller's lines: `seen` once found (before
// the tap), `missed` when the wait ran out (not after a stop). Gives what
// was tapped.
struct FindAndTap {
  std::string name;
  double threshold = 0.8;
  double wait = 0;
  double interval = 1.0;
  std::function<std::string(const MatchResult&)> seen = {};
  std::function<std::string()> missed = {};
};
std::optional<MatchResult> find_and_tap(const StepContext& steps, const ImageRecognizer& recognizer,
                                        const FindAndTap& step);

}  // namespace quillet
