#include "cli/script_options.h"

#include "scripts/arena/arena_kind.h"
#include "scripts/common/script_options.h"

namespace quillet::cli {

std::optional<std::map<std::string, std::string>> parse_key_values(
    const std::vector<std::string>& args, std::string& error) {
  std::map<std::string, std::string> settings;
  for (const auto& arg : args) {
    const auto equals = arg.find('=');
    if (equals == std::string::npos || equals == 0) {
      error = "参数应为 key=value 形式: " + arg;
      return std::nullopt;
    }
    if (!settings.emplace(arg.substr(0, equals), arg.substr(equals + 1)).second) {
      error = "参数重复: " + arg.substr(0, equals);
      return std::nullopt;
    }
  }
  return settings;
}

std::optional<double> take_stop_after(std::map<std::string, std::string>& settings,
                                      std::string& error) {
  auto found = settings.find("stop_after");
  if (found == settings.end())
    return std::nullopt;
  const std::string text = found->second;
  settings.erase(found);
  try {
    size_t used = 0;
    const double seconds = std::stod(text, &used);
    if (used == text.size() && seconds > 0)
      return seconds;
  } catch (const std::exception&) {
  }
  error = "参数 stop_after 的值无效: " + text;
  return std::nullopt;
}

std::optional<ArenaOptions> arena_options_from(const std::map<std::string, std::string>& settings,
                                               std::string& error) {
  auto options = options_from_text(arena_option_schemas(), settings, error);
  if (!options)
    return std::nullopt;
  return arena_options_of(*options);
}

}  // namespace quillet::cli
