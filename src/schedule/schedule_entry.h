#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillet {

// When an entry of the timetable comes due, in local time: at a time of day
// (`minute_of_day`), or at the game day's start (05:00) plus an offset; on
// every day, or only on the chosen weekdays.
struct ScheduleWhen {
  bool game_day_start = false;
  int minute_of_day = 0;   // hours * 60 + minutes, when not at the game day's start
  int offset_minutes = 0;  // after the game day's start, when at it
  // 0 = Sunday … 6 = Saturday, as the C calendar counts; empty: every day.
  std::set<int> weekdays;

  // The local minute of the day a slot begins at, before the calendar
  // carries it past midnight.
  int minutes_after_midnight() const;
  bool operator==(const ScheduleWhen& other) const;
};

// One entry of the timetable: a run of a script kind, with the options
// `quillet-cli run KIND key=value` would take, on a device, at its times.
struct ScheduleEntry {
  std::string name;  // for the lines; the kind's id when none is given
  std::string kind;
  std::string device;  // empty: the front end's device
  std::map<std::string, std::string> options;
  ScheduleWhen when;
  bool enabled = true;
  // How late a missed slot (the PC asleep, the clock moved) may still run.
  int grace_minutes = 60;

  bool operator==(const ScheduleEntry& other) const;
  bool operator!=(const ScheduleEntry& other) const { return !(*this == other); }
};

inline constexpr int kDefaultGraceMinutes = 60;

// The timetable read from the value of `schedule`: every good entry, in the
// file's order, and one line for each entry refused ("定时任务 NAME: why").
struct ScheduleReading {
  std::vector<ScheduleEntry> entries;
  std::vector<std::string> refused;
};

// A missing value (null) is an empty timetable; anything but an array is
// refused as a whole.
ScheduleReading schedule_from_json(const nlohmann::json& value);

// The timetable as `schedule_from_json` reads it back.
nlohmann::ordered_json schedule_to_json(const std::vector<ScheduleEntry>& entries);

// "HH:MM" of a minute of the day.
std::string clock_text(int minute_of_day);

// "每天 05:10", "周一、周五 20:00", "游戏日开始后 10 分钟": for lines and pages.
std::string when_text(const ScheduleWhen& when);

}  // namespace quillet
