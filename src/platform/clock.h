#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>

namespace quillet {

// A wait of `seconds` as a clock duration: none below zero, and at most a
// century, so that a huge or infinite bound (say "stop_after=1e300") cannot
// overflow the nanosecond count.
std::chrono::steady_clock::duration wait_duration(double seconds);

// Every wait in the program goes through a Clock, so that tests can run long
// waits in virtual time.
class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds on a monotonic scale with an arbitrary origin.
  virtual double monotonic() = 0;
  // The local wall-clock time.
  virtual std::chrono::system_clock::time_point now() = 0;
  virtual void sleep(double seconds) = 0;
};

class SystemClock : public Clock {
 public:
  double monotonic() override;
  std::chrono::system_clock::time_point now() override;
  void sleep(double seconds) override;
};

// Test clock: sleeping advances time at once and runs, in time order, every
// callback scheduled up to the new time. Safe to use from several threads;
// callbacks run on the thread whose sleep reached them, without the lock held.
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(std::chrono::system_clock::time_point wall_origin =
                            std::chrono::system_clock::time_point(std::chrono::hours(24 * 20000)));

  double monotonic() override;
  std::chrono::system_clock::time_point now() override;
  void sleep(double seconds) override;

  // Moves time forward like a sleep (used for simulated command latency).
  void advance(double seconds) { sleep(seconds); }
  // Runs `callback` once virtual time reaches `at` (monotonic seconds).
  void call_at(double at, std::function<void()> callback);
  void call_after(double delay, std::function<void()> callback);
  // Sets the wall clock forward or back by `seconds` (a clock set by hand,
  // a PC waking from sleep); the monotonic time and its callbacks stay.
  void shift_wall(double seconds);

 private:
  void run_due(double until);

  std::mutex mutex_;
  double now_ = 0.0;
  std::chrono::system_clock::time_point wall_origin_;
  std::multimap<double, std::function<void()>> scheduled_;
};

}  // namespace quillet
