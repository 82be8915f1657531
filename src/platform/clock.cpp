#include "platform/clock.h"

#include <thread>

namespace quillet {

std::chrono::steady_clock::duration wait_duration(double seconds) {
  constexpr double kLongest = 100.0 * 365 * 24 * 3600;
  if (!(seconds > 0))  // NaN included
    return std::chrono::steady_clock::duration::zero();
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(seconds < kLongest ? seconds : kLongest));
}

double SystemClock::monotonic() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::chrono::system_clock::time_point SystemClock::now() {
  return std::chrono::system_clock::now();
}

void SystemClock::sleep(double seconds) {
  if (seconds <= 0)
    return;
  std::this_thread::sleep_for(wait_duration(seconds));
}

VirtualClock::VirtualClock(std::chrono::system_clock::time_point wall_origin)
    : wall_origin_(wall_origin) {}

double VirtualClock::monotonic() {
  std::lock_guard<std::mutex> lock(mutex_);
  return now_;
}

std::chrono::system_clock::time_point VirtualClock::now() {
  std::lock_guard<std::mutex> lock(mutex_);
  return wall_origin_ +
         std::chrono::duration_cast<std::chrono::system_clock::duration>(wait_duration(now_));
}

void VirtualClock::sleep(double seconds) {
  double until;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    until = now_ + (seconds > 0 ? seconds : 0);
  }
  run_due(until);
}

void VirtualClock::call_at(double at, std::function<void()> callback) {
  std::lock_guard<std::mutex> lock(mutex_);
  scheduled_.emplace(at, std::move(callback));
}

void VirtualClock::call_after(double delay, std::function<void()> callback) {
  std::lock_guard<std::mutex> lock(mutex_);
  scheduled_.emplace(now_ + delay, std::move(callback));
}

void VirtualClock::shift_wall(double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  wall_origin_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::duration<double>(seconds));
}

void VirtualClock::run_due(double until) {
  for (;;) {
    std::function<void()> callback;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto first = scheduled_.begin();
      if (first == scheduled_.end() || first->first > until) {
        if (until > now_)
          now_ = until;
        return;
      }
      if (first->first > now_)
        now_ = first->first;
      callback = std::move(first->second);
      scheduled_.erase(first);
    }
    callback();
  }
}

}  // namespace quillet
