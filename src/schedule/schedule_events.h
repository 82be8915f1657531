#pragma once

#include <string>

#include "schedule/schedule_entry.h"
#include "schedule/schedule_planner.h"

namespace quillet {

// What the timetable tells its front end and, later, the notifications.
// Called from the runner's threads, one call at a time per device.
class ScheduleEvents {
 public:
  virtual ~ScheduleEvents() = default;
  virtual void started(const ScheduleEntry& entry, const ScheduleSlot& slot) = 0;
  // The run ended by itself; `summary` is its closing line.
  virtual void finished(const ScheduleEntry& entry, const std::string& summary) = 0;
  // An error, or the watchdog giving up, ended the run.
  virtual void ended(const ScheduleEntry& entry, const std::string& reason) = 0;
  // The slot passed while nothing could run it (the PC asleep, the clock
  // moved) and its grace time is over.
  virtual void missed(const ScheduleEntry& entry, const ScheduleSlot& slot) = 0;
  // The entry is due and waits for `running`, which holds its device.
  virtual void waiting(const ScheduleEntry& entry, const std::string& running) = 0;
};

// The events as "[定时] …" lines through the print sink.
class PrintedScheduleEvents : public ScheduleEvents {
 public:
  void started(const ScheduleEntry& entry, const ScheduleSlot& slot) override;
  void finished(const ScheduleEntry& entry, const std::string& summary) override;
  void ended(const ScheduleEntry& entry, const std::string& reason) override;
  void missed(const ScheduleEntry& entry, const ScheduleSlot& slot) override;
  void waiting(const ScheduleEntry& entry, const std::string& running) override;
};

// "[定时] " and the text: every line of the timetable begins so.
std::string schedule_line(const std::string& text);

// "竞技场 (emulator-5554)": an entry as the lines name it.
std::string entry_label(const ScheduleEntry& entry);

}  // namespace quillet
