#include "config/config_codec.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

#include "config/config_options.h"
#include "platform/print_sink.h"
#include "utils/text.h"

namespace quillet {

using nlohmann::json;

namespace {

json stored_or(const json& file, const char* key, const json& fallback) {
  auto found = file.find(key);
  return found == file.end() ? fallback : *found;
}

std::string text_of(const json& value, const std::string& key) {
  if (!value.is_string())
    throw ConfigError(key + " 应为文本，实际为 " + std::string(value.type_name()));
  return value.get<std::string>();
}

// A value picked by equality with the offered entries; unchanged otherwise.
template <typename T>
void select_entry(const json& value, const std::vector<T>& offered, T& target) {
  for (const T& entry : offered) {
    if (value == json(entry)) {
      target = entry;
      return;
    }
  }
}

void select_text(const json& value, const std::string& key, const std::vector<std::string>& offered,
                 std::string& target) {
  const std::string text = text_of(value, key);
  if (std::find(offered.begin(), offered.end(), text) != offered.end())
    target = text;
}

}  // namespace

bool json_truth(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return false;
    case json::value_t::boolean:
      return value.get<bool>();
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      return value.get<double>() != 0.0;
    case json::value_t::string:
    case json::value_t::array:
    case json::value_t::object:
      return !value.empty() && !(value.is_string() && value.get<std::string>().empty());
    default:
      return true;
  }
}

int json_whole_number(const json& value, const std::string& key) {
  if (!json_truth(value))
    return 0;
  if (value.is_boolean())
    return 1;
  if (value.is_number()) {
    const double number = std::trunc(value.get<double>());
    if (std::abs(number) > 1e9)
      throw ConfigError(key + " 的数值超出范围: " + value.dump());
    return static_cast<int>(number);
  }
  if (value.is_string()) {
    const std::string text = trim(value.get<std::string>());
    const bool signed_text = !text.empty() && (text[0] == '-' || text[0] == '+');
    const std::string digits = signed_text ? text.substr(1) : text;
    if (!digits.empty() && digits.size() <= 9 &&
        digits.find_first_not_of("0123456789") == std::string::npos) {
      return std::stoi(text);
    }
    throw ConfigError(key + " 不是整数: " + value.dump());
  }
  throw ConfigError(key + " 不是整数: " + std::string(value.type_name()));
}

bool is_game_identity_text(const std::string& text) {
  // Package and class names: letters, digits, '_', '.', and the '/' of a
  // component. They reach the device's shell, so nothing else passes.
  return std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '/';
  });
}

std::string first_characters(const std::string& text, size_t count) {
  size_t at = 0;
  for (size_t seen = 0; at < text.size() && seen < count; ++seen) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
      ++at;
  }
  return text.substr(0, at);
}

namespace {

void apply_password(const json& file, AppConfig& config, SecretStore& secrets,
                    ConfigApplyReport& report) {
  const std::string stored = text_of(stored_or(file, "tow_password", ""), "tow_password");
  SecretStore::Opened opened = secrets.open(stored);
  switch (opened.kind) {
    case SecretStore::Opened::Kind::kSecret:
      config.tow_password = first_characters(opened.secret, kTowPasswordLength);
      break;
    case SecretStore::Opened::Kind::kNotProtected:
      // Stored in the clear by an older version: used as it is and protected
      // at the next save.
      config.tow_password = first_characters(stored, kTowPasswordLength);
      break;
    case SecretStore::Opened::Kind::kUnopenable:
      // Its text is no password; taking it for one would protect garbage.
      config.tow_password.clear();
      report.lines.push_back("已保存的二级密码无法解密，已按未设置处理: " + opened.error);
      ++report.rejected;
      break;
  }
}

}  // namespace

ConfigApplyReport apply_config_json(const json& file, AppConfig& config, SecretStore& secrets) {
  if (!file.is_object())
    throw ConfigError("配置文件的内容不是 JSON 对象，而是 " + std::string(file.type_name()));
  const AppConfig defaults;
  ConfigApplyReport report;
  // Each key on its own: one bad value costs that key alone.
  auto apply = [&report](const std::function<void()>& step) {
    try {
      step();
    } catch (const ConfigError& failure) {
      report.lines.push_back(std::string("加载配置失败: ") + failure.what());
      ++report.rejected;
    }
  };

  apply([&] {
    const json startup = stored_or(file, "startup_animation", defaults.startup_animation);
    config.startup_animation = startup.is_object()
                                   ? json_truth(startup.value("enabled", json(true)))
                                   : json_truth(startup);
  });
  apply([&] {
    config.adb_path = text_of(stored_or(file, "adb_path", defaults.adb_path), "adb_path");
    report.lines.push_back("已加载配置: ADB路径 = " + config.adb_path);
  });
  apply([&] { apply_password(file, config, secrets, report); });
  apply([&] {
    const json country = stored_or(file, "sa_country", defaults.sa_country);
    if (json_truth(country))
      select_text(country, "sa_country", ConfigOptions::countries(), config.sa_country);
  });
  config.hot_spring_skip_ninja_selection = json_truth(
      stored_or(file, "hot_spring_skip_ninja_selection", defaults.hot_spring_skip_ninja_selection));
  apply([&] {
    select_text(stored_or(file, "flip_adventure_difficulty", defaults.flip_adventure_difficulty),
                "flip_adventure_difficulty", ConfigOptions::flip_difficulties(),
                config.flip_adventure_difficulty);
  });
  apply([&] {
    select_text(stored_or(file, "haijiao_mode", defaults.haijiao_mode), "haijiao_mode",
                ConfigOptions::haijiao_modes(), config.haijiao_mode);
  });
  select_entry(stored_or(file, "haijiao_5x_event", defaults.haijiao_5x_event),
               ConfigOptions::event_codes_a(), config.haijiao_5x_event);
  select_entry(stored_or(file, "haijiao_6x_event", defaults.haijiao_6x_event),
               ConfigOptions::event_codes_b(), config.haijiao_6x_event);
  config.obito_ultimate = json_truth(stored_or(file, "obito_ultimate", defaults.obito_ultimate));
  select_entry(stored_or(file, "haijiao_purchase_reset", defaults.haijiao_purchase_reset),
               ConfigOptions::purchase_resets(), config.haijiao_purchase_reset);
  select_entry(stored_or(file, "haijiao_scholar_setting", defaults.haijiao_scholar_setting),
               ConfigOptions::scholar_settings(), config.haijiao_scholar_setting);
  select_entry(stored_or(file, "timer_shutdown_seconds", defaults.timer_shutdown_seconds),
               ConfigOptions::shutdown_seconds(), config.timer_shutdown_seconds);
  select_entry(stored_or(file, "arena_battle_mode", defaults.arena_battle_mode),
               ConfigOptions::battle_modes(), config.arena_battle_mode);
  for (auto [key, target] :
       {std::pair<const char*, int*>{"arena_max_matches", &config.arena_max_matches},
        std::pair<const char*, int*>{"champion_max_matches", &config.champion_max_matches}}) {
    apply([&, key = key, target = target] {
      const int limit = json_whole_number(stored_or(file, key, 0), key);
      select_entry(json(limit), ConfigOptions::match_limits(), *target);
    });
  }
  select_entry(stored_or(file, "attack_strategy", defaults.attack_strategy),
               ConfigOptions::attack_strategies(), config.attack_strategy);
  config.capture_png_only =
      json_truth(stored_or(file, "capture_png_only", defaults.capture_png_only));
  config.watchdog = json_truth(stored_or(file, "watchdog", defaults.watchdog));
  for (auto [key, target] :
       {std::pair<const char*, std::string*>{"game_package", &config.game_package},
        std::pair<const char*, std::string*>{"game_activity", &config.game_activity}}) {
    apply([&, key = key, target = target] {
      const std::string text = trim(text_of(stored_or(file, key, ""), key));
      if (!is_game_identity_text(text))
        throw ConfigError(std::string(key) + " 含有不允许的字符: " + text);
      *target = text;
    });
  }
  // Each entry on its own: a bad one is refused with its line, the rest kept.
  const ScheduleReading timetable = schedule_from_json(stored_or(file, "schedule", json()));
  config.schedule = timetable.entries;
  for (const std::string& refused : timetable.refused) {
    report.lines.push_back("加载配置失败: " + refused);
    ++report.rejected;
  }
  return report;
}

nlohmann::ordered_json config_to_json(const AppConfig& config, SecretStore& secrets,
                                      std::string& password_error) {
  password_error.clear();
  std::string protected_password;
  const std::string password = trim(config.tow_password);
  if (!password.empty()) {
    auto sealed = secrets.protect(password, password_error);
    if (sealed)
      protected_password = *sealed;
    else if (password_error.empty())
      password_error = "unknown error";
  }
  nlohmann::ordered_json out;
  out["adb_path"] = trim(config.adb_path);
  out["tow_password"] = protected_password;
  out["startup_animation"] = config.startup_animation;
  out["sa_country"] = config.sa_country;
  out["hot_spring_skip_ninja_selection"] = config.hot_spring_skip_ninja_selection;
  out["flip_adventure_difficulty"] = config.flip_adventure_difficulty;
  out["haijiao_mode"] = config.haijiao_mode;
  out["haijiao_5x_event"] = config.haijiao_5x_event;
  out["haijiao_6x_event"] = config.haijiao_6x_event;
  out["obito_ultimate"] = config.obito_ultimate;
  out["haijiao_purchase_reset"] = config.haijiao_purchase_reset;
  out["haijiao_scholar_setting"] = config.haijiao_scholar_setting;
  out["timer_shutdown_seconds"] = config.timer_shutdown_seconds;
  out["arena_battle_mode"] = config.arena_battle_mode;
  out["arena_max_matches"] = config.arena_max_matches;
  out["champion_max_matches"] = config.champion_max_matches;
  out["attack_strategy"] = config.attack_strategy;
  out["capture_png_only"] = config.capture_png_only;
  out["game_package"] = trim(config.game_package);
  out["game_activity"] = trim(config.game_activity);
  out["watchdog"] = config.watchdog;
  out["schedule"] = schedule_to_json(config.schedule);
  return out;
}

bool AppConfig::operator==(const AppConfig& o) const {
  return adb_path == o.adb_path && tow_password == o.tow_password &&
         startup_animation == o.startup_animation && sa_country == o.sa_country &&
         hot_spring_skip_ninja_selection == o.hot_spring_skip_ninja_selection &&
         flip_adventure_difficulty == o.flip_adventure_difficulty &&
         haijiao_mode == o.haijiao_mode && haijiao_5x_event == o.haijiao_5x_event &&
         haijiao_6x_event == o.haijiao_6x_event && obito_ultimate == o.obito_ultimate &&
         haijiao_purchase_reset == o.haijiao_purchase_reset &&
         haijiao_scholar_setting == o.haijiao_scholar_setting &&
         timer_shutdown_seconds == o.timer_shutdown_seconds &&
         arena_battle_mode == o.arena_battle_mode && arena_max_matches == o.arena_max_matches &&
         champion_max_matches == o.champion_max_matches && attack_strategy == o.attack_strategy &&
         capture_png_only == o.capture_png_only && game_package == o.game_package &&
         game_activity == o.game_activity && watchdog == o.watchdog && schedule == o.schedule;
}

}  // namespace quillet
