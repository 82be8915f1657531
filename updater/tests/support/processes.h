#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace quillet::updater::testing {

// A child that runs until its standard input is closed: a main program that
// has not ended yet.
struct BlockedChild {
  pid_t pid = -1;
  int stdin_writer = -1;  // closing it lets the child end
};
BlockedChild start_blocked_child();

// Runs `argv` with `environment` added to this process's; returns its pid.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});

// Waits for the child and returns its exit status (-1 when it did not exit normally).
int wait_exit_status(pid_t pid);

// Waits in real time for `file` to appear, at most `limit`.
bool wait_for_file(const std::filesystem::path& file, std::chrono::milliseconds limit);

// Writes an executable shell script.
void write_script(const std::filesystem::path& path, const std::string& body);

// A script body that records, in `marker`, who started it: `tag`, its working
// directory, its pid and its session id, one a line. It writes the file under
// a temporary name first, so a reader never sees half of it.
std::string marker_script(const std::filesystem::path& marker, const std::string& tag);

}  // namespace quillet::updater::testing
