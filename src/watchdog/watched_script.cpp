#include "watchdog/watched_script.h"

namespace quillet {

namespace {

// A stage that may still count as running after its start() is back (its
// coordinate-script executor still going): its run lasts as long, so that
// the watchdog watches all of it.
class RunToEnd : public Script {
 public:
  RunToEnd(std::shared_ptr<Script> inner, std::shared_ptr<Clock> clock)
      : inner_(std::move(inner)), clock_(std::move(clock)) {}
  void start() override {
    inner_->start();
    while (inner_->running())
      clock_->sleep(1.0);
  }
  void stop() override { inner_->stop(); }
  bool running() const override { return inner_->running(); }

 private:
  std::shared_ptr<Script> inner_;
  std::shared_ptr<Clock> clock_;
};

}  // namespace

WatchedScript::WatchedScript(WatchedKind kind, WatchdogSettings settings, Runtime runtime)
    : watchdog_(std::move(kind), std::move(settings), std::move(runtime)) {}

void WatchedScript::start() {
  outcome_ = watchdog_.run();
}

bool WatchedScript::failed() const {
  const WatchOutcome outcome = outcome_.load();
  return outcome == WatchOutcome::kFailed || outcome == WatchOutcome::kGaveUp;
}

StageWrapper watched_stages(const WatchdogSettings& settings) {
  return [settings](const std::string& kind_id,
                    std::function<std::shared_ptr<Script>(const Runtime&)> make,
                    const Runtime& runtime) -> std::shared_ptr<Script> {
    WatchedKind kind = watched_kind(kind_id);
    kind.create = [make = std::move(make)](const Runtime& watched) {
      return std::make_shared<RunToEnd>(make(watched), watched.clock);
    };
    return std::make_shared<WatchedScript>(std::move(kind), settings, runtime);
  };
}

std::shared_ptr<Script> make_watched_script(const ScriptKind& kind, ScriptOptions options,
                                            const Runtime& runtime,
                                            const WatchdogSettings& settings,
                                            const KindScriptMaker& make) {
  if (kind.watch.watched_by_stages) {
    options.stage_wrapper = watched_stages(settings);
    return make(options, runtime);
  }
  WatchedKind watched = watched_kind(kind);
  watched.create = [make, options = std::move(options)](const Runtime& watched_runtime) {
    return make(options, watched_runtime);
  };
  return std::make_shared<WatchedScript>(std::move(watched), settings, runtime);
}

}  // namespace quillet
