#include <memory>
#include <thread>

#include "cli/cli_context.h"
#include "cli/script_options.h"
#include "platform/interrupt_watcher.h"
#include "platform/print_sink.h"
#include "scripts/arena/arena_script.h"

namespace quillet::cli {

namespace {

// Runs a script's start() on a worker thread while Ctrl-C stops it; gives
// the exit status: 0 when the run ended by itself, 130 after an interrupt.
template <typename Script>
int run_to_end(std::shared_ptr<Script> script) {
  InterruptWatcher watcher([script] {
    print("收到中断，正在停止脚本...");
    script->stop();
  });
  std::thread worker([script] { script->start(); });
  worker.join();
  return watcher.interrupted() ? 130 : 0;
}

int run(CliContext& context, const std::vector<std::string>& args) {
  if (args.empty())
    return usage_error("用法: run KIND [key=value ...]  (KIND: arena)");
  std::string error;
  auto settings = parse_key_values({args.begin() + 1, args.end()}, error);
  if (!settings)
    return usage_error(error);
  const std::string& kind = args[0];
  if (kind == "arena") {
    auto options = arena_options_from(*settings, error);
    if (!options)
      return usage_error(error);
    return run_to_end(std::make_shared<ArenaScript>(context.device_id.value_or(""),
                                                    context.adb_path, *options, context.runtime));
  }
  return usage_error("未知脚本类型: " + kind);
}

}  // namespace

void add_run_command(std::map<std::string, CliCommand>& table) {
  table["run"] = run;
}

}  // namespace quillet::cli
