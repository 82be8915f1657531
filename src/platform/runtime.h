#pragma once

#include <memory>

#include "platform/clock.h"
#include "platform/frame_hand_over.h"
#include "platform/process_runner.h"
#include "platform/random_source.h"
#include "platform/template_matcher.h"

namespace quillet {

// What a device object or script uses to reach the outside world: the runner
// for child processes, the clock for every wait, the template matcher, and
// the source of the scripts' random choices; a device in the same process
// may also hand over the frames it captured.
// Scripts hand their own runtime to everything they create.
struct Runtime {
  std::shared_ptr<ProcessRunner> runner;
  std::shared_ptr<Clock> clock;
  std::shared_ptr<TemplateMatcher> matcher = TemplateMatcher::opencv();
  std::shared_ptr<RandomSource> random = RandomSource::system();
  std::shared_ptr<FrameHandOver> hand_over = nullptr;

  // The real process runner and system clock (shared, created once).
  static Runtime system();
};

}  // namespace quillet
