#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "schedule/schedule_events.h"
#include "schedule/schedule_planner.h"
#include "scripts/common/script.h"

namespace quillet {

// Builds the run of an entry (the registry's kind under the watchdog, in the
// front ends). May throw when the kind refuses its options.
using ScheduledRunMaker = std::function<std::shared_ptr<Script>(const ScheduleEntry& entry)>;

// An entry as a page shows it: its next run and how its last run ended.
struct ScheduleEntryState {
  ScheduleEntry entry;
  std::optional<ScheduleSlot> next;
  std::string last_result;  // empty before its first run
  bool running = false;
};

// Runs a timetable on the clock's local time: one queue per device, so runs
// on a device never overlap; a due entry waits for the run holding its
// device, and a device held by a run started by hand waits for release().
// Each entry runs once for each slot: per entry the label of the last slot
// it ran or missed is kept, so a clock or time-zone change moves the next
// run and never repeats one. A slot that passed while nothing ran (the PC
// asleep) runs once when seen if it is still within the entry's grace
// time, else it is missed.
class ScheduleRunner {
 public:
  // The slots that began before the runner was made are taken as passed.
  ScheduleRunner(std::vector<ScheduleEntry> entries, std::shared_ptr<Clock> clock,
                 ScheduledRunMaker make, ScheduleEvents& events);
  ~ScheduleRunner();
  ScheduleRunner(const ScheduleRunner&) = delete;
  ScheduleRunner& operator=(const ScheduleRunner&) = delete;

  // Runs the timetable on the calling thread until stop(). Returns once
  // every run it started has ended.
  void run();
  // Any thread, any time (before run() too): no run starts after it and
  // the runs going are stopped.
  void stop();

  // A run started by hand holds the device's queue until it is released.
  void hold(const std::string& device);
  void release(const std::string& device);

  std::vector<ScheduleEntryState> states();

 private:
  struct Job {
    size_t entry;
    ScheduleSlot slot;
  };
  struct DeviceQueue {
    std::deque<Job> waiting;
    bool held = false;
    std::optional<size_t> running;  // the entry whose run holds the device
    std::shared_ptr<Script> script;
    std::thread worker;
  };
  struct EntryKeeping {
    std::string done_label;  // the last slot run, queued or missed
    std::string last_result;
    bool queued = false;
  };

  // Works out the due slots when the clock moved unevenly or a slot came,
  // and starts what may start.
  void step();
  void plan(std::chrono::system_clock::time_point now, std::vector<std::function<void()>>& told);
  std::chrono::system_clock::time_point next_due();
  void launch();
  void start_job(const std::string& device, DeviceQueue& queue, Job job);
  void work(const std::string& device, Job job);
  void join_ended();
  void join_all();
  void pause_until(std::chrono::system_clock::time_point now);
  bool any_running() const;

  std::vector<ScheduleEntry> entries_;
  std::shared_ptr<Clock> clock_;
  ScheduledRunMaker make_;
  ScheduleEvents& events_;
  bool virtual_clock_;

  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_asked_ = false;
  std::vector<EntryKeeping> keeping_;
  std::map<std::string, DeviceQueue> devices_;
  std::vector<std::thread> ended_;  // workers whose runs ended, to be joined
  bool planned_ = false;
  std::chrono::system_clock::time_point planned_wall_;
  double planned_mono_ = 0;
  std::chrono::system_clock::time_point next_due_ = std::chrono::system_clock::time_point::max();
  double wake_at_ = -1;  // the monotonic time a call on a virtual clock wakes it

  // What a call on a virtual clock reaches; cut off when the runner goes.
  struct Wake {
    std::mutex mutex;
    ScheduleRunner* runner = nullptr;
  };
  std::shared_ptr<Wake> wake_;
};

}  // namespace quillet
