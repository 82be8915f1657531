#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace quillet::home {

// The home cache folder: "QLT/cache/home" under the per-user data folder
// (`app_data`, else `home_dir` when that is empty), or under `temp_dir` when
// the first cannot be created and written.
std::string choose_cache_dir(const std::string& app_data, const std::string& home_dir,
                             const std::string& temp_dir);

// The folder for this user, chosen once (APPDATA, the home folder, the system
// temporary folder).
const std::string& user_cache_dir();

// Whether the folder exists or can be made, and a probe file can be written
// in it and removed again.
bool is_writable_dir(const std::string& dir);

// Writes the bytes to a fresh temporary file beside `path` and renames it over
// `path`, so a reader sees the old file or the whole new one, never a torn
// one. Creates missing folders. False on any failure (the old file stays).
bool write_file_atomically(const std::string& path, const std::string& bytes);

// Whole-file JSON caches: UTF-8, indented by 2, replaced atomically; failures
// are swallowed. Reading gives nothing for a missing or unreadable file.
void cache_write(const std::string& path, const nlohmann::json& data);
std::optional<nlohmann::json> cache_read(const std::string& path);

// `dir` joined with a relative name ("covers/BV1.jpg").
std::string join_path(const std::string& dir, const std::string& name);

}  // namespace quillet::home
