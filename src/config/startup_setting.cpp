#include "config/startup_setting.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "config/config_codec.h"
#include "utils/resource_path.h"
#include "utils/text.h"

namespace quillet {

using nlohmann::json;

namespace {

// The stored `startup_animation`, or null when the file cannot be read.
json stored_setting(const std::string& config_path) {
  std::ifstream file(config_path, std::ios::binary);
  if (!file)
    return nullptr;
  std::ostringstream text;
  text << file.rdbuf();
  const json parsed = json::parse(text.str(), nullptr, false);
  if (!parsed.is_object())
    return nullptr;
  auto found = parsed.find("startup_animation");
  return found == parsed.end() ? json(nullptr) : *found;
}

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

bool startup_enabled(const std::optional<std::string>& skip_value, const std::string& config_path) {
  if (skip_value) {
    const std::string skip = trim(*skip_value);
    if (skip == "1" || skip == "true" || skip == "True")
      return false;
  }
  const json setting = stored_setting(config_path);
  if (setting.is_boolean())
    return setting.get<bool>();
  if (setting.is_object()) {
    auto enabled = setting.find("enabled");
    return enabled == setting.end() || json_truth(*enabled);
  }
  return true;
}

bool startup_enabled() {
  return startup_enabled(environment("QLT_SKIP_STARTUP"), config_file());
}

double startup_seconds(const std::string& config_path) {
  const json setting = stored_setting(config_path);
  if (!setting.is_object())
    return kStartupDefaultSeconds;
  auto seconds = setting.find("seconds");
  if (seconds == setting.end() || !seconds->is_number() || seconds->get<double>() == 0.0)
    return kStartupDefaultSeconds;
  return seconds->get<double>();
}

double startup_seconds() {
  return startup_seconds(config_file());
}

}  // namespace quillet
