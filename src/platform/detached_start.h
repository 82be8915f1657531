#pragma once

#include <string>
#include <vector>

namespace quillet {

// Starts `argv` (UTF-8) in `working_directory` as a process that outlives
// this one: its standard streams on the null device, no console window and
// out of this process's job on Windows, a session of its own elsewhere.
// Empty when it started, else why not.
std::string start_detached_process(const std::vector<std::string>& argv,
                                   const std::string& working_directory);

}  // namespace quillet
