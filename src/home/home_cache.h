#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "home/cache_folder.h"

namespace quillet::home {

// The folder for this user, chosen once (APPDATA, the home folder, the system
// temporary folder).
const std::string& user_cache_dir();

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
