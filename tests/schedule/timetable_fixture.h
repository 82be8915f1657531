#pragma once

#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "schedule/schedule_runner.h"
#include "utils/local_time.h"

namespace quillet::testing {

// A time zone with summer time (last Sunday of March 02:00 to the last
// Sunday of October 03:00) for the length of a test, whatever the machine's.
class LocalZone {
 public:
  explicit LocalZone(const char* zone = "CET-1CEST,M3.5.0,M10.5.0/3") {
    if (const char* old = std::getenv("TZ"))
      previous_ = old;
    set(zone);
  }
  ~LocalZone() {
    if (previous_)
      set(previous_->c_str());
    else {
      ::unsetenv("TZ");
      ::tzset();
    }
  }
  static void set(const char* zone) {
    ::setenv("TZ", zone, 1);
    ::tzset();
  }

 private:
  std::optional<std::string> previous_;
};

// What the timetable told, and what its runs did on their devices.
struct TimetableLog : ScheduleEvents {
  struct Run {
    std::string entry, device, slot;
    std::chrono::system_clock::time_point began, ended;
  };
  std::mutex mutex;
  std::vector<Run> runs;
  std::vector<std::string> started_slots, missed_slots, waited, ends;
  std::map<std::string, int> busy;  // runs going per device
  int overlaps = 0;

  void started(const ScheduleEntry& e, const ScheduleSlot& slot) override {
    std::lock_guard<std::mutex> lock(mutex);
    started_slots.push_back(e.name + "@" + slot.label);
  }
  void finished(const ScheduleEntry&, const std::string&) override {}
  void ended(const ScheduleEntry& e, const std::string& reason) override {
    std::lock_guard<std::mutex> lock(mutex);
    ends.push_back(e.name + ": " + reason);
  }
  void missed(const ScheduleEntry& e, const ScheduleSlot& slot) override {
    std::lock_guard<std::mutex> lock(mutex);
    missed_slots.push_back(e.name + "@" + slot.label);
  }
  void waiting(const ScheduleEntry& e, const std::string&) override {
    std::lock_guard<std::mutex> lock(mutex);
    waited.push_back(e.name);
  }
};

// A run that works for its minutes on the virtual clock, in steps, and
// records itself; two at once on a device count as an overlap.
class WorkingRun : public Script {
 public:
  WorkingRun(ScheduleEntry entry, std::shared_ptr<Clock> clock, TimetableLog& log, int minutes)
      : entry_(std::move(entry)), clock_(std::move(clock)), log_(log), minutes_(minutes) {}
  void start() override {
    running_ = true;
    const auto began = clock_->now();
    {
      std::lock_guard<std::mutex> lock(log_.mutex);
      if (++log_.busy[entry_.device] > 1)
        ++log_.overlaps;
    }
    for (int step = 0; step < minutes_ * 6 && running_; ++step)
      clock_->sleep(10);
    std::lock_guard<std::mutex> lock(log_.mutex);
    --log_.busy[entry_.device];
    log_.runs.push_back({entry_.name, entry_.device, "", began, clock_->now()});
    running_ = false;
  }
  void stop() override { running_ = false; }
  bool running() const override { return running_; }

 private:
  ScheduleEntry entry_;
  std::shared_ptr<Clock> clock_;
  TimetableLog& log_;
  int minutes_;
  std::atomic<bool> running_{false};
};

inline std::chrono::system_clock::time_point local(const std::string& iso) {
  auto at = parse_local_iso(iso);
  EXPECT_TRUE(at) << iso;
  return at.value_or(std::chrono::system_clock::time_point{});
}

inline ScheduleEntry daily_at(const std::string& name, const std::string& device, int hour,
                              int minute, int grace = kDefaultGraceMinutes) {
  ScheduleEntry entry;
  entry.name = name;
  entry.kind = "arena";
  entry.device = device;
  entry.when.minute_of_day = hour * 60 + minute;
  entry.grace_minutes = grace;
  return entry;
}

// Runs `entries` from the local time `start` for `hours` of the virtual
// clock, each run working `minutes_of[name]` minutes (10 by default);
// `during` may set up more calls on the clock (moves of the wall clock).
inline void run_timetable(TimetableLog& log, const std::vector<ScheduleEntry>& entries,
                          const std::string& start, double hours,
                          std::map<std::string, int> minutes_of = {},
                          const std::function<void(VirtualClock&, ScheduleRunner&)>& during = {}) {
  auto clock = std::make_shared<VirtualClock>(local(start));
  auto make = [&log, clock, minutes_of](const ScheduleEntry& entry) -> std::shared_ptr<Script> {
    auto found = minutes_of.find(entry.name);
    return std::make_shared<WorkingRun>(entry, clock, log,
                                        found == minutes_of.end() ? 10 : found->second);
  };
  ScheduleRunner runner(entries, clock, make, log);
  if (during)
    during(*clock, runner);
  clock->call_at(hours * 3600, [&runner] { runner.stop(); });
  runner.run();
}

}  // namespace quillet::testing
