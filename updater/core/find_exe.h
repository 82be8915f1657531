#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/kept_names.h"

namespace quillet::updater {

// The executable to start in `install_dir`: `preferred_name` when that is a
// file there; otherwise the one file directly in `install_dir` whose name
// ends in ".exe" and is not the updater's. None, or several such files, give
// nothing.
std::optional<std::filesystem::path> find_exe(const std::filesystem::path& install_dir,
                                              const std::string& preferred_name, NameRules rules);

}  // namespace quillet::updater
