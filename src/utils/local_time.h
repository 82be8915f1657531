#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace quillet {

// "HH:MM:SS.mmm" in local time; the milliseconds are cut, not rounded.
std::string format_time_millis(std::chrono::system_clock::time_point when);

// "YYYY-MM-DD HH:MM:SS" in local time.
std::string format_date_time(std::chrono::system_clock::time_point when);

// "YYYYMMDD-HHMMSS" in local time, for file names.
std::string format_file_stamp(std::chrono::system_clock::time_point when);

// "YYYY-MM-DDTHH:MM:SS" in local time, no zone.
std::string format_local_iso(std::chrono::system_clock::time_point when);

// A local ISO 8601 date-time: "YYYY-MM-DD", optionally followed by "T" or a
// blank and "HH:MM", then ":SS" and a fraction. Nothing for anything else,
// a zone, an impossible date or one the clock cannot hold (before 1678 or
// after 2262) included.
std::optional<std::chrono::system_clock::time_point> parse_local_iso(const std::string& text);

// The most recent `hour`:00:00 local time at or before `when`: that day's
// when `when` is at or past it, else the day before's.
std::chrono::system_clock::time_point latest_local_hour(std::chrono::system_clock::time_point when,
                                                        int hour);

// A calendar date of the local clock.
struct LocalDate {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
};

LocalDate local_date_of(std::chrono::system_clock::time_point when);

// A minute of the local clock: when it begins, its "YYYY-MM-DDTHH:MM", and
// the weekday of the date it was counted from (0 = Sunday).
struct LocalMinute {
  std::chrono::system_clock::time_point at;
  std::string label;
  int weekday = 0;
};

// `minutes` after the local midnight of `date` plus `days` days. The
// calendar carries minutes past midnight into the next day, and a time
// inside a summer-time gap comes out moved by the gap (its label says where).
LocalMinute local_minute(LocalDate date, int days, int minutes);

}  // namespace quillet

namespace quillet {

// "YYYY-MM-DD" in local time.
std::string format_date(std::chrono::system_clock::time_point when);

}  // namespace quillet
