#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "schedule/schedule_entry.h"

namespace quillet {

// One time an entry comes due. Its label, the local "YYYY-MM-DDTHH:MM" it is
// named by, is what a run is kept against: labels sort as the slots do, so
// an entry runs only for a label later than the last one it ran or missed,
// however the clock or the time zone moves.
struct ScheduleSlot {
  std::chrono::system_clock::time_point at;
  std::string label;
};

// The slots of `when` beginning after `from` up to and including `to`, in
// time order; at most the last eight days of that span are looked at.
std::vector<ScheduleSlot> slots_between(const ScheduleWhen& when,
                                        std::chrono::system_clock::time_point from,
                                        std::chrono::system_clock::time_point to);

// The latest slot at or before `now` (within the eight days before it).
std::optional<ScheduleSlot> latest_slot(const ScheduleWhen& when,
                                        std::chrono::system_clock::time_point now);

// The first slot after `now` whose label comes after `done_label`: the
// entry's next run.
std::optional<ScheduleSlot> next_slot(const ScheduleWhen& when,
                                      std::chrono::system_clock::time_point now,
                                      const std::string& done_label);

// "2026-12-18 05:10": a slot's label as the lines show it.
std::string slot_text(const ScheduleSlot& slot);

}  // namespace quillet
