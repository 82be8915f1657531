#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "config/app_config.h"
#include "config/secret_store.h"

class QIODevice;

namespace quillet {

enum class ConfigLoadStatus { kMissing, kLoaded, kFailed };

// The largest config.json that is read; the real file is under a kilobyte.
inline constexpr size_t kConfigFileLimit = 1 << 20;

// Reads config.json onto `config` (which holds the defaults, or whatever the
// caller has) and prints the loading lines. Never throws. A file that cannot
// be read or parsed prints "加载配置失败: ..." and changes nothing; a key
// whose value is bad prints that line for the key alone, and every other
// well-formed key is loaded. Either gives kFailed.
ConfigLoadStatus load_config_file(const std::string& path, SecretStore& secrets, AppConfig& config);

// Writes the whole file anew and prints "配置已保存", or "保存配置失败: ...".
// A file there that would not load whole is first kept beside it as
// "config.json.bad-{YYYYMMDD-HHMMSS}" (with a line saying so), so that what
// it held is not lost; when it cannot be kept, nothing is written. A password
// that cannot be protected is left out and reported on its own line; the
// other settings are saved.
bool save_config_file(const std::string& path, SecretStore& secrets, const AppConfig& config);

// The name the unreadable file at `path` is kept under: `path` followed by
// ".bad-" and the local time as YYYYMMDD-HHMMSS.
std::string bad_config_path(const std::string& path, std::chrono::system_clock::time_point when);

// Puts bytes into an open file; false when the write failed.
using ByteWriter = std::function<bool(QIODevice& file, const std::string& bytes)>;

// Writes through a temporary file in the same directory that then replaces
// the old file, so that a failure at any point leaves the old file whole.
// Gives the error text, empty on success. `write` is the disk's part (tests
// put faults there).
std::string write_file_atomically(const std::string& path, const std::string& bytes,
                                  const ByteWriter& write = {});

}  // namespace quillet
