#pragma once

#include <atomic>

#include "platform/clock.h"

namespace quillet {

// Sleeps in slices of 0.1 s (whole slices only: seconds x 10, rounded toward
// zero), testing `running` before each; false as soon as the flag is found
// cleared. This is how a long wait stays responsive to a stop.
inline bool sleep_with_check(Clock& clock, const std::atomic<bool>& running, double seconds) {
  const long slices = static_cast<long>(seconds * 10.0 + 1e-9);
  for (long i = 0; i < slices; ++i) {
    if (!running.load())
      return false;
    clock.sleep(0.1);
  }
  return true;
}

}  // namespace quillet
