#include "cli/stop_after.h"

namespace quillet::cli {

StopAfter::StopAfter(Clock& clock, std::optional<double> seconds, std::function<void()> stop) {
  if (!seconds)
    return;
  if (auto* virtual_clock = dynamic_cast<VirtualClock*>(&clock)) {
    virtual_clock->call_after(*seconds, std::move(stop));
    return;
  }
  waiter_ = std::thread([this, seconds, stop = std::move(stop)] {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!done_cv_.wait_for(lock, wait_duration(*seconds), [this] { return done_; }))
      stop();
  });
}

StopAfter::~StopAfter() {
  if (!waiter_.joinable())
    return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  done_cv_.notify_all();
  waiter_.join();
}

}  // namespace quillet::cli
