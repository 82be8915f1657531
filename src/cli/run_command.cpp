#include <memory>
#include <thread>

#include "cli/cli_context.h"
#include "cli/script_options.h"
#include "cli/stop_after.h"
#include "cli/watchdog_options.h"
#include "platform/clock.h"
#include "platform/interrupt_watcher.h"
#include "platform/print_sink.h"
#include "scripts/common/script_host.h"
#include "scripts/common/script_registry.h"
#include "watchdog/watched_script.h"

namespace quillet::cli {

namespace {

// Runs a script's start() on a worker thread while Ctrl-C stops it; gives
// the exit status: 0 when the run ended by itself or was stopped after its
// time, 1 when an error ended it, 130 after an interrupt.
int run_to_end(std::shared_ptr<Script> script, Clock& clock, std::optional<double> stop_after) {
  InterruptWatcher watcher([script] {
    print("收到中断，正在停止脚本...");
    script->stop();
  });
  std::optional<std::string> error;
  {
    // Weakly: on a virtual clock the call outlives a run that ended first.
    StopAfter timer(clock, stop_after, [weak = std::weak_ptr<Script>(script)] {
      if (auto running = weak.lock())
        running->stop();
    });
    std::thread worker([&] { error = run_script_body([&] { script->start(); }); });
    worker.join();
  }
  if (error)
    return 1;
  return watcher.interrupted() ? 130 : 0;
}

// "run" with no kind: the usage line with every kind of the registry.
std::string run_usage() {
  std::string kinds;
  for (const ScriptKind& kind : script_kinds())
    kinds += (kinds.empty() ? "" : ", ") + kind.id;
  return "用法: run KIND [key=value ...]  (KIND: " + kinds + ")";
}

int run(CliContext& context, const std::vector<std::string>& args) {
  if (args.empty())
    return usage_error(run_usage());
  const ScriptKind* kind = find_script_kind(args[0]);
  if (!kind)
    return usage_error("未知脚本类型: " + args[0]);
  std::string error;
  auto settings = parse_key_values({args.begin() + 1, args.end()}, error);
  if (!settings)
    return usage_error(error);
  auto stop_after = take_stop_after(*settings, error);
  if (!error.empty())
    return usage_error(error);
  const auto watchdog = take_watchdog_settings(context, *settings, error);
  if (!error.empty())
    return usage_error(error);
  auto options = options_from_text(kind->options, *settings, error);
  if (!options)
    return usage_error(error);
  const ScriptOptions filled = options->with_defaults(kind->options);
  const KindScriptMaker make = [kind, device = context.device_id.value_or(""),
                                adb = context.adb_path](const ScriptOptions& o,
                                                        const Runtime& runtime) {
    return kind->create(device, adb, o, runtime);
  };
  std::shared_ptr<Script> script;
  try {
    // Construction fails on a bad role or strategy, or a missing template;
    // under watch the first attempt's script is built again on its runtime.
    script = make(filled, context.runtime);
    if (watchdog)
      script = make_watched_script(*kind, filled, context.runtime, *watchdog, make);
  } catch (const std::exception& failure) {
    print(failure.what());
    return 2;
  }
  const int status = run_to_end(script, *context.runtime.clock, stop_after);
  auto watched = std::dynamic_pointer_cast<WatchedScript>(script);
  return status == 0 && watched && watched->failed() ? 1 : status;
}

}  // namespace

void add_run_command(std::map<std::string, CliCommand>& table) {
  table["run"] = run;
}

}  // namespace quillet::cli
