#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/runtime.h"
#include "schedule/schedule_runner.h"
#include "watchdog/watchdog.h"

namespace quillet {

// The runtime that reaches a device (its serial; empty: the default one).
using DeviceRuntime = std::function<Runtime(const std::string& device)>;

// The runs of a timetable made as `quillet-cli run` makes them: the entry's
// kind from the registry, its options judged by the kind's schema and its
// defaults filled in, and under the watchdog (on the entry's device) unless
// `watchdog` is none. An entry without a device goes to `default_device`.
ScheduledRunMaker watched_runs(std::string adb_path, std::string default_device,
                               DeviceRuntime runtime_for, std::optional<WatchdogSettings> watchdog);

}  // namespace quillet
