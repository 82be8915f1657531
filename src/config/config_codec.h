#pragma once

#include <stdexcept>
#include <string>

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

// Applies a parsed file onto `config` key by key, in the loading order,
// printing the loaded-path line. Throws ConfigError at the first key that
// cannot be applied; the keys before it stay applied.
void apply_config_json(const nlohmann::json& file, AppConfig& config, SecretStore& secrets);

// The whole file's object, keys in the table's order, the password protected.
// Throws ConfigError when the password cannot be protected.
nlohmann::ordered_json config_to_json(const AppConfig& config, SecretStore& secrets);

// The first `count` characters (not bytes) of UTF-8 text.
std::string first_characters(const std::string& text, size_t count);

}  // namespace quillet
