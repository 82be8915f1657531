#include "schedule/watched_runs.h"

#include <stdexcept>

#include "scripts/common/script_registry.h"
#include "watchdog/watched_script.h"

namespace quillet {

ScheduledRunMaker watched_runs(std::string adb_path, std::string default_device,
                               DeviceRuntime runtime_for,
                               std::optional<WatchdogSettings> watchdog) {
  return [adb_path = std::move(adb_path), default_device = std::move(default_device),
          runtime_for = std::move(runtime_for),
          watchdog = std::move(watchdog)](const ScheduleEntry& entry) -> std::shared_ptr<Script> {
    const ScriptKind* kind = find_script_kind(entry.kind);
    if (!kind)
      throw std::runtime_error("未知脚本类型: " + entry.kind);
    std::string error;
    auto options = options_from_text(kind->options, entry.options, error);
    if (!options)
      throw std::runtime_error(error);
    const ScriptOptions filled = options->with_defaults(kind->options);
    const std::string device = entry.device.empty() ? default_device : entry.device;
    const KindScriptMaker make = [kind, device, adb_path](const ScriptOptions& o,
                                                          const Runtime& runtime) {
      return kind->create(device, adb_path, o, runtime);
    };
    const Runtime runtime = runtime_for(device);
    // Built once unwatched first, as `run` does: a refused value or a missing
    // template ends the entry here, before the watchdog starts.
    std::shared_ptr<Script> script = make(filled, runtime);
    if (!watchdog)
      return script;
    WatchdogSettings settings = *watchdog;
    if (!device.empty())
      settings.device_id = device;
    return make_watched_script(*kind, filled, runtime, settings, make);
  };
}

}  // namespace quillet
