#pragma once

#include <chrono>
#include <string>

namespace quillet {

// True when "QLT_STARTUP_DEBUG" is set to any non-empty value ("0" included).
bool startup_trace_enabled();

// One line of "startup_debug.log": local time with milliseconds, two blanks,
// the message, a line feed.
std::string format_trace_line(std::chrono::system_clock::time_point when,
                              const std::string& message);

// Appends one trace line to "startup_debug.log" in `directory` when tracing is
// on. Never fails: a file that cannot be written loses the line silently.
void append_trace_line(const std::string& directory, const std::string& message);

// The start-up trace, written beside the other writable files.
void _dbg(const std::string& message);

}  // namespace quillet
