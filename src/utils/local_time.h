#pragma once

#include <chrono>
#include <string>

namespace quillet {

// "HH:MM:SS.mmm" in local time; the milliseconds are cut, not rounded.
std::string format_time_millis(std::chrono::system_clock::time_point when);

// "YYYY-MM-DD HH:MM:SS" in local time.
std::string format_date_time(std::chrono::system_clock::time_point when);

// "YYYYMMDD-HHMMSS" in local time, for file names.
std::string format_file_stamp(std::chrono::system_clock::time_point when);

}  // namespace quillet

namespace quillet {

// "YYYY-MM-DD" in local time.
std::string format_date(std::chrono::system_clock::time_point when);

}  // namespace quillet
