#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/clock.h"

namespace quillet::cli {

// Calls `stop` once `seconds` have passed on the runtime's clock, unless it
// is dropped first. On a virtual clock the stop is scheduled in its time;
// on the real one a helper thread waits.
class StopAfter {
 public:
  StopAfter(Clock& clock, std::optional<double> seconds, std::function<void()> stop);
  ~StopAfter();
  StopAfter(const StopAfter&) = delete;
  StopAfter& operator=(const StopAfter&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread waiter_;
};

}  // namespace quillet::cli
