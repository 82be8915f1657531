#pragma once

#include <functional>
#include <string>

#include "config/app_config.h"
#include "config/secret_store.h"

class QIODevice;

namespace quillet {

enum class ConfigLoadStatus { kMissing, kLoaded, kFailed };

// Reads config.json onto `config` (which holds the defaults, or whatever the
// caller has) and prints the loading lines. Never throws: a failure prints
// "加载配置失败: ..." and leaves the keys applied before it.
ConfigLoadStatus load_config_file(const std::string& path, SecretStore& secrets, AppConfig& config);

// Writes the whole file anew and prints "配置已保存", or "保存配置失败: ...".
bool save_config_file(const std::string& path, SecretStore& secrets, const AppConfig& config);

// Puts bytes into an open file; false when the write failed.
using ByteWriter = std::function<bool(QIODevice& file, const std::string& bytes)>;

// Writes through a temporary file in the same directory that then replaces
// the old file, so that a failure at any point leaves the old file whole.
// Gives the error text, empty on success. `write` is the disk's part (tests
// put faults there).
std::string write_file_atomically(const std::string& path, const std::string& bytes,
                                  const ByteWriter& write = {});

}  // namespace quillet
