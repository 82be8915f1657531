#pragma once

#include <string>

namespace quillet::home {

// The home cache folder: "QLT/cache/home" under the per-user data folder
// (`app_data`, else `home_dir` when that is empty), or under `temp_dir` when
// the first cannot be created and written. Never throws: a folder name that
// cannot be used counts as one that cannot be made.
std::string choose_cache_dir(const std::string& app_data, const std::string& home_dir,
                             const std::string& temp_dir);

// choose_cache_dir for this user now: APPDATA, the home folder, the system
// temporary folder (the working folder when there is none).
std::string cache_dir_from_environment();

// Whether the folder exists or can be made, and a probe file can be written
// in it and removed again.
bool is_writable_dir(const std::string& dir);

}  // namespace quillet::home
