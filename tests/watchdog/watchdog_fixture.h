#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "adb/screenshot.h"
#include "scripts/common/script.h"
#include "sim_session.h"
#include "support/print_capture.h"
#include "support/sim_fixture.h"
#include "support/temp_dir.h"
#include "watchdog/watchdog.h"
#include "watchdog/watched_kind.h"

namespace quillet::testing {

inline const char* const kGamePackage = "com.game.ninja";

// The daily_pipeline game (main screen, alliance trial, survival adventure,
// arena) as an app with a lifecycle, changed by `tweak`, and a watchdog's
// settings for it with the evidence in a fresh folder.
struct WatchedGame {
  PrintCapture printed;
  TempDir errors;
  sim::SimSession session;
  WatchdogSettings settings;

  explicit WatchedGame(const std::function<void(sim::Scenario&)>& tweak = {}) {
    auto scenario = sim::load_scenario_file(test_scenario("daily_pipeline.json"));
    sim::GameLifecycle game;
    game.package = kGamePackage;
    game.main = "main_a";
    scenario.game = game;
    if (tweak)
      tweak(scenario);
    sim::complete_game_lifecycle(scenario);
    session = sim::make_sim_session(std::move(scenario));
    settings.game = {kGamePackage, ".MainActivity"};
    settings.evidence_root = errors.path().string();
  }

  double now() { return session.clock->monotonic(); }

  // Lines that begin with `prefix`, and whether one equals `line`.
  size_t count_prefix(const std::string& prefix) { return printed.count_prefix(prefix); }
  size_t count(const std::string& line) {
    auto all = printed.lines();
    return static_cast<size_t>(std::count(all.begin(), all.end(), line));
  }
  // The times of the device's inputs of `kind` whose first word is `first`.
  std::vector<double> times_of(const std::string& kind, const std::string& first = {}) {
    std::vector<double> times;
    for (const auto& e : session.device->events()) {
      if (e.kind == kind && (first.empty() || (!e.args.empty() && e.args[0] == first)))
        times.push_back(e.time);
    }
    return times;
  }
  size_t evidence_folders() { return EvidenceStore(errors.path().string()).folders().size(); }
};

// A script that runs `body` while its flag holds; stop() clears the flag.
class FlagScript : public Script {
 public:
  explicit FlagScript(std::function<void(const std::atomic<bool>& running)> body)
      : body_(std::move(body)) {}
  void start() override { body_(running_); }
  void stop() override { running_ = false; }
  bool running() const override { return running_.load(); }

 private:
  std::function<void(const std::atomic<bool>&)> body_;
  std::atomic<bool> running_{true};
};

// A kind whose run looks at the screen every `interval` seconds for
// `seconds` (or until stopped); its first run also taps (x, y) at each look
// when `tap` (a script stuck on one button; the runs after it are not).
inline WatchedKind looking_kind(const std::string& id, double seconds, double interval = 2,
                                bool first_run_taps = false, int x = 640, int y = 360) {
  WatchedKind kind = watched_kind(id);
  auto runs = std::make_shared<int>(0);
  kind.create = [seconds, interval, first_run_taps, x, y, runs](const Runtime& runtime) {
    const bool tap = first_run_taps && ++*runs == 1;
    return std::make_shared<FlagScript>(
        [runtime, seconds, interval, tap, x, y](const std::atomic<bool>& running) {
          Screenshot screen("adb", std::nullopt, std::nullopt, runtime);
          const double end = runtime.clock->monotonic() + seconds;
          while (running && runtime.clock->monotonic() < end) {
            screen.capture_frame();
            if (tap)
              runtime.runner->run(
                  {"adb", "shell", "input", "tap", std::to_string(x), std::to_string(y)}, 20);
            runtime.clock->sleep(interval);
          }
        });
  };
  return kind;
}

}  // namespace quillet::testing
