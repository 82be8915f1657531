#pragma once

#include <map>
#include <optional>
#include <string>

#include "cli/cli_context.h"
#include "watchdog/watchdog.h"

namespace quillet::cli {

// The watchdog's settings for a run, taken out of its keys: "watchdog"
// (true by default; false runs unwatched), "game_package" and
// "game_activity" (else the game's identity in config.json), "errors_dir"
// (else logs/errors of the installation). Nothing when the run goes
// unwatched or a value is bad (`error` set).
std::optional<WatchdogSettings> take_watchdog_settings(const CliContext& context,
                                                       std::map<std::string, std::string>& settings,
                                                       std::string& error);

// The game's identity stored in a config.json (empty when there is none).
GameIdentity stored_game_identity(const std::string& config_path);

}  // namespace quillet::cli
