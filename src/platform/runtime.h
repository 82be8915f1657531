#pragma once

#include <memory>

#include "platform/clock.h"
#include "platform/process_runner.h"

namespace quillet {

// What a device object or script uses to reach the outside world: the runner
// for child processes and the clock for every wait. Scripts hand their own
// runtime to everything they create.
struct Runtime {
  std::shared_ptr<ProcessRunner> runner;
  std::shared_ptr<Clock> clock;

  // The real process runner and system clock (shared, created once).
  static Runtime system();
};

}  // namespace quillet
