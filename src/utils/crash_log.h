#pragma once

#include <chrono>
#include <exception>
#include <string>
#include <vector>

namespace quillet {

// A traceback report: the stack from outermost to innermost frame, then the
// failure's type and message.
std::string format_crash_report(const std::vector<std::string>& frames, const std::string& type,
                                const std::string& message);

// One "crash.log" block: an empty line, 60 "=", "[YYYY-MM-DD HH:MM:SS] 程序崩溃",
// 60 "=", the report and one more line feed.
std::string format_crash_block(std::chrono::system_clock::time_point when,
                               const std::string& report);

// Appends a block to "crash.log" in `directory`; any error is swallowed.
void append_crash_block(const std::string& directory, const std::string& block);

// Reports one uncaught failure: appends its block to "crash.log" in the
// application directory, prints the report through the print sink and writes
// it to standard error. Never throws.
void crash_handler(const std::string& type, const std::string& message,
                   const std::vector<std::string>& frames);

// Type and message of an exception, for the report.
void describe_exception(std::exception_ptr failure, std::string& type, std::string& message);

// Reports an exception that escaped an event handler; the caller goes on.
void report_uncaught_exception(std::exception_ptr failure);

// Installs the last-resort handlers: std::terminate and the fatal signals.
// Each reports its failure, then hands it to the default behaviour. The
// signal handler runs on a stack of its own, so that a stack overflow is
// reported too. "crash.log" goes to the application directory, or to
// `directory` when one is given.
void install_crash_handler();
void install_crash_handler(const std::string& directory);

}  // namespace quillet
