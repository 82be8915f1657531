#pragma once

#include <filesystem>

#include "core/status.h"

namespace quillet::updater {

// Starts `program` without arguments in `working_directory` and returns at
// once. On POSIX the program runs in a session of its own with its standard
// streams on the null device, so it outlives the updater and no terminal; on
// Windows it is created without a console window. A program that cannot be
// started is reported with the system's error text.
Status start_detached(const std::filesystem::path& program,
                      const std::filesystem::path& working_directory);

}  // namespace quillet::updater
