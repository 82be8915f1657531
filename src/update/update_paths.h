#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quillet::update {

// The local update root: "LOCALAPPDATA"/QLT/updates, or without that
// variable the home directory's .local/share/QLT/updates. The updater keeps
// its backups and log in the same place.
std::filesystem::path update_root(const std::optional<std::string>& local_app_data,
                                  const std::string& home);
// The same from this process's environment.
std::filesystem::path update_root();

// The version as one directory name: every run of characters other than
// ASCII letters, digits, ".", "_" and "-" becomes one "_".
std::string version_directory_name(const std::string& version);

// {root}/{version directory}/package.zip
std::filesystem::path package_path(const std::filesystem::path& root, const std::string& version);

// "download.log" in the update root, only when "LOCALAPPDATA" is set.
std::optional<std::filesystem::path> download_log_path();

}  // namespace quillet::update
