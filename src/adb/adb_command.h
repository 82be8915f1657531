#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/process_runner.h"
#include "utils/text.h"

namespace quillet {

// The device command prefix: the adb path, then "-s" and the serial when one
// is set (non-empty), then the sub-command and its arguments.
std::vector<std::string> device_command(const std::string& adb_path,
                                        const std::optional<std::string>& device_id,
                                        const std::vector<std::string>& arguments);

// What went wrong with a strict call, for the operation's failure line.
// Empty when the call succeeded.
std::string strict_failure(const ProcessResult& result);

// One word quoted for the device's POSIX shell. `adb shell` joins its
// arguments with blanks and the device's shell splits them again, so text
// that must arrive as one argument travels quoted.
std::string quote_for_device_shell(const std::string& word);

}  // namespace quillet
