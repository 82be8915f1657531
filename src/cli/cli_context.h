#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "image_recognition/user_templates.h"
#include "platform/runtime.h"

namespace quillet::cli {

// What every command needs: the device it addresses and the runtime that
// reaches it (real adb or the simulated device).
// The runtime carries the run's user template folder; `templates` names
// the folders for the commands that edit them.
struct CliContext {
  std::string adb_path;
  std::optional<std::string> device_id;
  Runtime runtime;
  TemplateFolders templates;
};

using CliCommand = std::function<int(CliContext&, const std::vector<std::string>&)>;

// Commands register themselves in groups, one table per file.
void add_device_commands(std::map<std::string, CliCommand>& table);
void add_input_commands(std::map<std::string, CliCommand>& table);
void add_match_command(std::map<std::string, CliCommand>& table);
void add_replay_command(std::map<std::string, CliCommand>& table);
void add_run_command(std::map<std::string, CliCommand>& table);
void add_report_command(std::map<std::string, CliCommand>& table);
void add_templates_command(std::map<std::string, CliCommand>& table);
void add_schedule_command(std::map<std::string, CliCommand>& table);

// Prints a usage error for a command and gives the exit status 2.
int usage_error(const std::string& message);

}  // namespace quillet::cli
