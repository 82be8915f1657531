#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillet::cli {

struct CliOptions {
  std::string adb_path = "adb";
  std::optional<std::string> device_id;
  std::optional<std::string> sim_scenario;
  bool events = false;  // print each input the simulated device receives
  // The user's template folder; by default "user_templates" beside config.json.
  std::optional<std::string> user_templates;
  std::string command;
  std::vector<std::string> arguments;
};

// Parses "[--adb PATH] [--device SERIAL | --sim SCENARIO] [--events] [--templates DIR]
// COMMAND ARGS...".
// On a bad command line gives nothing and sets `error`.
std::optional<CliOptions> parse_cli_options(const std::vector<std::string>& args,
                                            std::string& error);

std::string cli_usage();

}  // namespace quillet::cli
