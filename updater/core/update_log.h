#pragma once

#include <ctime>
#include <filesystem>
#include <string>

namespace quillet::updater {

// "YYYY-MM-DD HH:MM:SS {message}", the form of one log line.
std::string log_line(const std::tm& local_time, const std::string& message);

// Appends one line to "updater.log" in `root`, creating the root when it is
// missing. A failure to write is ignored: the log must never stop an update.
void append_log(const std::filesystem::path& root, const std::tm& local_time,
                const std::string& message);

}  // namespace quillet::updater
