#include <filesystem>

#include "cli/cli_context.h"
#include "scripts/coordinate_replay.h"

namespace quillet::cli {

namespace {

int replay(CliContext& context, const std::vector<std::string>& args) {
  std::vector<std::string> names;
  std::string dir = "assets/scripts", file = "coordinate_scripts.json";
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--file") {
      if (++i >= args.size())
        return usage_error("用法: replay NAME... [--file FILE]");
      const auto path = std::filesystem::absolute(std::filesystem::u8path(args[i]));
      dir = path.parent_path().u8string();
      file = path.filename().u8string();
    } else {
      names.push_back(args[i]);
    }
  }
  if (names.empty())
    return usage_error("用法: replay NAME... [--file FILE]");
  CoordinateScriptExecutor executor(context.device_id.value_or(""), context.adb_path, {}, dir, file,
                                    context.runtime);
  return replay_coordinate_scripts(executor, names) ? 0 : 1;
}

}  // namespace

void add_replay_command(std::map<std::string, CliCommand>& table) {
  table["replay"] = replay;
}

}  // namespace quillet::cli
