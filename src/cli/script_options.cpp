#include "cli/script_options.h"

#include <functional>
#include <sstream>

namespace quillet::cli {

namespace {

bool read_bool(const std::string& text, bool& value) {
  if (text == "true" || text == "1") {
    value = true;
  } else if (text == "false" || text == "0") {
    value = false;
  } else {
    return false;
  }
  return true;
}

bool read_int(const std::string& text, int& value) {
  try {
    size_t used = 0;
    value = std::stoi(text, &used);
    return used == text.size();
  } catch (const std::exception&) {
    return false;
  }
}

std::vector<std::string> read_list(const std::string& text) {
  std::vector<std::string> items;
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, ',')) {
    if (!item.empty())
      items.push_back(item);
  }
  return items;
}

}  // namespace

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

std::optional<bool> take_flag(std::map<std::string, std::string>& settings, const std::string& key,
                              bool fallback, std::string& error) {
  auto found = settings.find(key);
  if (found == settings.end())
    return fallback;
  bool value = fallback;
  if (!read_bool(found->second, value)) {
    error = "参数 " + key + " 的值无效: " + found->second;
    return std::nullopt;
  }
  settings.erase(found);
  return value;
}

std::optional<ArenaOptions> arena_options_from(const std::map<std::string, std::string>& settings,
                                               std::string& error) {
  ArenaOptions options;
  using Setter = std::function<bool(const std::string&)>;
  auto flag = [](bool& field) {
    return Setter([&field](const std::string& v) { return read_bool(v, field); });
  };
  auto number = [](int& field) {
    return Setter([&field](const std::string& v) { return read_int(v, field); });
  };
  auto list = [](std::vector<std::string>& field) {
    return Setter([&field](const std::string& v) {
      field = read_list(v);
      return true;
    });
  };
  const std::map<std::string, Setter> setters = {
      {"advanced_mode", flag(options.advanced_mode)},
      {"selected_ninjas", list(options.selected_ninjas)},
      {"stop_on_3_losses", flag(options.stop_on_3_losses)},
      {"stop_on_wins", number(options.stop_on_wins)},
      {"enable_ultimates", flag(options.enable_ultimates)},
      {"selected_scripts", list(options.selected_scripts)},
      {"beg_in_battle", flag(options.beg_in_battle)},
      {"beg_template",
       [&](const std::string& v) {
         options.beg_template = v.empty() ? std::nullopt : std::optional<std::string>(v);
         return true;
       }},
      {"beg_only_without_first_turn", flag(options.beg_only_without_first_turn)},
      {"obito_ultimate", flag(options.obito_ultimate)},
      {"battle_mode",
       [&](const std::string& v) {
         options.battle_mode = v;
         return true;
       }},
      {"max_matches", number(options.max_matches)},
  };
  for (const auto& [key, value] : settings) {
    auto setter = setters.find(key);
    if (setter == setters.end()) {
      error = "未知参数: " + key;
      return std::nullopt;
    }
    if (!setter->second(value)) {
      error = "参数 " + key + " 的值无效: " + value;
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace quillet::cli
