#include "scripts/common/script_steps.h"

#include "platform/print_sink.h"
#include "scripts/common/run_control.h"
#include "scripts/common/script_text.h"

namespace quillet {

bool tap_unless_stopped(const StepContext& steps, const cv::Point& point) {
  return steps.going_on() && steps.mouse.click(point.x, point.y);
}

std::string seen_and_tapped_line(const std::string& name, const MatchResult& found) {
  return "检测到 " + name + "（置信度: " + format_confidence(found.confidence) +
         "），点击: " + format_point(found.center);
}

std::optional<MatchResult> find_and_tap(const StepContext& steps, const ImageRecognizer& recognizer,
                                        const FindAndTap& step) {
  const double deadline = steps.clock.monotonic() + step.wait;
  while (steps.going_on()) {
    auto found = recognizer.recognize(steps.screenshot.capture_frame(), step.name, step.threshold);
    if (!steps.going_on())
      return std::nullopt;  // what the last look found is not tapped after a stop
    if (found) {
      if (step.seen)
        print(step.seen(*found));
      tap_unless_stopped(steps, found->center);
      return found;
    }
    if (steps.clock.monotonic() >= deadline) {
      if (step.missed)
        print(step.missed());
      return std::nullopt;
    }
    if (step.interval > 0)  // cut short by a stop
      pause_while(steps.clock, steps.going_on, step.interval);
  }
  return std::nullopt;
}

}  // namespace quillet
