#pragma once

#include <memory>

#include "platform/clock.h"
#include "platform/frame_hand_over.h"
#include "platform/process_runner.h"
#include "platform/random_source.h"
#include "platform/template_matcher.h"

namespace quillet {

class CaptureMethodRegistry;  // src/adb: which capture method each device uses
class UserTemplateRun;        // src/image_recognition: the user's template folder of a run

// What a device object or script uses to reach the outside world: the runner
// for child processes, the clock for every wait, the template matcher, and
// the source of the scripts' random choices; a device in the same process
// may also hand over the frames it captured. The capture methods are shared
// by all the runtime's captures; without them every capture takes the
// reference method (what the front ends set up when they start).
// The user's template folder comes with a run's runtime: the front ends set
// a fresh one per run; without it only the shipped templates are used.
// Scripts hand their own runtime to everything they create.
struct Runtime {
  std::shared_ptr<ProcessRunner> runner;
  std::shared_ptr<Clock> clock;
  std::shared_ptr<TemplateMatcher> matcher = TemplateMatcher::opencv();
  std::shared_ptr<RandomSource> random = RandomSource::system();
  std::shared_ptr<FrameHandOver> hand_over = nullptr;
  std::shared_ptr<CaptureMethodRegistry> capture_methods = nullptr;
  std::shared_ptr<UserTemplateRun> user_templates = nullptr;

  // The real process runner and system clock (shared, created once).
  static Runtime system();
};

}  // namespace quillet
