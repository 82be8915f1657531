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

// Sleeps `seconds` to the full, unrounded length while `going_on()` holds,
// looking at it at least every 0.1 s, and ends as soon as it fails: a fixed
// pause between steps that a stop does not wait out. The slices run to the
// end the clock names, so that an unstopped pause ends where one sleep of
// `seconds` would.
template <typename GoingOn>
void pause_while(Clock& clock, GoingOn going_on, double seconds) {
  constexpr double kSlice = 0.1;
  const double end = clock.monotonic() + seconds;
  while (going_on()) {
    const double left = end - clock.monotonic();
    if (left <= 0)
      return;
    clock.sleep(left < kSlice ? left : kSlice);
  }
}

// The same pause while `running` stays set.
inline void pause_while_running(Clock& clock, const std::atomic<bool>& running, double seconds) {
  pause_while(
      clock, [&running] { return running.load(); }, seconds);
}

// Marks the start of a run on `running`, unless a stop was asked before it
// began (`stop_asked`): such a stop is kept, never overwritten, and the run
// begins stopped. Gives whether the run may go on. Setting the flag before
// testing the request closes the gap where a stop lands between the two.
inline bool begin_run(std::atomic<bool>& running, const std::atomic<bool>& stop_asked) {
  running = true;
  if (stop_asked.load())
    running = false;
  return running.load();
}

// What stop() does to a run flag: the request is noted first, so a start()
// that comes later still sees it.
inline void ask_stop(std::atomic<bool>& running, std::atomic<bool>& stop_asked) {
  stop_asked = true;
  running = false;
}

}  // namespace quillet
