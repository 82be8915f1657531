#include "cli/watchdog_options.h"

#include <fstream>
#include <sstream>

#include "cli/script_options.h"
#include "config/config_codec.h"
#include "scripts/common/script_options.h"
#include "utils/bounded_json.h"
#include "utils/resource_path.h"
#include "utils/text.h"
#include "watchdog/evidence_store.h"

namespace quillet::cli {

GameIdentity stored_game_identity(const std::string& config_path) {
  std::ifstream file(config_path, std::ios::binary);
  if (!file)
    return {};
  std::stringstream text;
  text << file.rdbuf();
  GameIdentity game;
  try {
    const auto config = parse_bounded_json(text.str());
    auto text_at = [&config](const char* key) {
      auto found = config.find(key);
      const std::string value =
          found != config.end() && found->is_string() ? trim(found->get<std::string>()) : "";
      return is_game_identity_text(value) ? value : std::string();
    };
    game.package = text_at("game_package");
    game.activity = text_at("game_activity");
  } catch (const std::exception&) {
    return {};
  }
  return game;
}

std::optional<WatchdogSettings> take_watchdog_settings(const CliContext& context,
                                                       std::map<std::string, std::string>& settings,
                                                       std::string& error) {
  std::map<std::string, std::string> own;
  for (const char* key : {"watchdog", "game_package", "game_activity", "errors_dir"}) {
    auto found = settings.find(key);
    if (found != settings.end()) {
      own[key] = found->second;
      settings.erase(found);
    }
  }
  std::map<std::string, std::string> switch_text;
  if (own.count("watchdog"))
    switch_text["watchdog"] = own["watchdog"];
  const auto on = options_from_text({{"watchdog", OptionType::kFlag, true}}, switch_text, error);
  if (!on || !on->with_defaults({{"watchdog", OptionType::kFlag, true}}).flag("watchdog"))
    return std::nullopt;
  WatchdogSettings watchdog;
  watchdog.adb_path = context.adb_path;
  watchdog.device_id = context.device_id;
  watchdog.game = stored_game_identity(config_file());
  for (auto [key, target] :
       {std::pair<const char*, std::string*>{"game_package", &watchdog.game.package},
        std::pair<const char*, std::string*>{"game_activity", &watchdog.game.activity}}) {
    if (!own.count(key))
      continue;
    if (!is_game_identity_text(own[key])) {
      error = "参数 " + std::string(key) + " 的值无效: " + own[key];
      return std::nullopt;
    }
    *target = own[key];
  }
  watchdog.evidence_root =
      own.count("errors_dir") ? own["errors_dir"] : evidence_root_in(application_dir());
  return watchdog;
}

}  // namespace quillet::cli
