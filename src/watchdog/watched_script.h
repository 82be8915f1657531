#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "scripts/common/script.h"
#include "scripts/common/script_kind.h"
#include "watchdog/watchdog.h"

namespace quillet {

// A watched run as a Script, for the front ends: start() runs the watchdog
// to its end, stop() stops it and the kind's script it runs.
class WatchedScript : public Script {
 public:
  WatchedScript(WatchedKind kind, WatchdogSettings settings, Runtime runtime);
  void start() override;
  void stop() override { watchdog_.stop(); }
  bool running() const override { return watchdog_.running(); }
  // How the last start() ended (kStopped before any).
  WatchOutcome outcome() const { return outcome_.load(); }
  // True when an error or the ladder's giving up ended it.
  bool failed() const;

 private:
  Watchdog watchdog_;
  std::atomic<WatchOutcome> outcome_{WatchOutcome::kStopped};
};

// Builds a script of a kind from its options on a runtime (the kind's own
// factory, or a front end's double of it).
using KindScriptMaker =
    std::function<std::shared_ptr<Script>(const ScriptOptions& options, const Runtime& runtime)>;

// A run of `kind` under the watchdog, for every front end: each attempt a
// fresh script from `make` on the watched runtime. A kind watched by its
// stages (the pipeline) is built once by `make`, with each of its stages
// under a watchdog of its own.
std::shared_ptr<Script> make_watched_script(const ScriptKind& kind, ScriptOptions options,
                                            const Runtime& runtime,
                                            const WatchdogSettings& settings,
                                            const KindScriptMaker& make);

// The wrapper that puts each stage of a pipeline under a watchdog of its own.
StageWrapper watched_stages(const WatchdogSettings& settings);

}  // namespace quillet
