#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/app_config.h"
#include "config/secret_store.h"

namespace quillet {

// Why a configuration file could not be applied to the end.
class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The truth of a stored value: false, null, 0, "", [] and {} are false;
// everything else is true.
bool json_truth(const nlohmann::json& value);

// A stored match limit as a whole number: a number (fractions cut toward
// zero) or a text of decimal digits; a false-like value gives 0. Anything
// else throws ConfigError.
int json_whole_number(const nlohmann::json& value, const std::string& key);

// What applying a file gave besides the values.
struct ConfigApplyReport {
  // The lines to print, in the loading order: the loaded-path line, a
  // "加载配置失败: ..." line for every key that could not be applied, and a
  // warning when the stored password cannot be opened.
  std::vector<std::string> lines;
  // Keys whose stored value was rejected (the password counts when it
  // cannot be opened); the file then holds something a save would lose.
  size_t rejected = 0;
};

// Applies a parsed file onto `config` key by key, in the loading order. A key
// whose value cannot be applied keeps what `config` held and the others are
// applied all the same. Throws ConfigError only when the file is no object.
ConfigApplyReport apply_config_json(const nlohmann::json& file, AppConfig& config,
                                    SecretStore& secrets);

// The whole file's object, keys in the table's order, the password protected.
// When the password cannot be protected it is left out (stored empty) and
// `password_error` says why; every other setting is still there.
nlohmann::ordered_json config_to_json(const AppConfig& config, SecretStore& secrets,
                                      std::string& password_error);

// True when `text` may name the game's package or activity: letters, digits,
// '_', '.' and '/' only (it travels to the device's shell), or empty.
bool is_game_identity_text(const std::string& text);

// The first `count` characters (not bytes) of UTF-8 text.
std::string first_characters(const std::string& text, size_t count);

}  // namespace quillet
