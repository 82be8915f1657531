#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace quillet::updater {

// Looks up an environment variable; nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string&)>;

// The process's own environment.
std::optional<std::string> process_environment(const std::string& name);

// The user's home directory ("USERPROFILE" on Windows, "HOME" elsewhere).
std::filesystem::path home_directory(const EnvironmentLookup& environment);

// The local update root: "LOCALAPPDATA"/QLT/updates, or without that variable
// the home directory's .local/share/QLT/updates. Shared with the main program,
// which downloads packages into it.
std::filesystem::path update_root(const EnvironmentLookup& environment);

// "{version}_{YYYYMMDD}_{HHMMSS}" for the backup directory; "update" stands for
// an empty version. Characters that cannot be part of a single directory name
// (separators among them) become "_", as in the package's own directory name.
std::string backup_name(const std::string& version, const std::tm& local_start);

}  // namespace quillet::updater
