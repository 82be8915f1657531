#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scripts/arena/arena_script.h"
#include "support/print_capture.h"
#include "support/sim_fixture.h"

namespace quillet::testing {

// An arena script on the arena test scenario, in virtual time. Every run is
// stopped at the latest after `deadline` virtual seconds, so a broken loop
// fails its test instead of hanging it.
struct ArenaRun {
  PrintCapture printed;
  sim::SimSession session;
  std::unique_ptr<ArenaScript> script;

  ArenaRun(const std::string& start, std::vector<std::string> results, ArenaOptions options = {},
           std::vector<std::string> arrival = {"battle"}, double deadline = 5000,
           const std::function<void(sim::Scenario&)>& tweak = {},
           const std::string& file = "arena.json") {
    auto scenario = sim::load_scenario_file(test_scenario(file));
    scenario.start = start;
    scenario.sequences["results"] = {std::move(results), true};
    scenario.sequences["arrival"] = {std::move(arrival), true};
    if (tweak)
      tweak(scenario);
    session = sim::make_sim_session(std::move(scenario));
    script = std::make_unique<ArenaScript>("", "adb", std::move(options), session.runtime);
    session.clock->call_at(deadline, [this] { script->stop(); });
  }

  double now() { return session.clock->monotonic(); }
  void stop_at(double at) {
    session.clock->call_at(at, [this] { script->stop(); });
  }
  size_t count(const std::string& line) {
    auto lines = printed.lines();
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
  }
  // Taps the device received while the named scene showed.
  size_t taps_in(const std::string& scene) {
    size_t taps = 0;
    for (const auto& event : session.device->events())
      taps += event.kind == "tap" && event.scene == scene;
    return taps;
  }
  // Index of the first printed line equal to `line` at or after `from`, or -1.
  long index_of(const std::string& line, long from = 0) {
    auto lines = printed.lines();
    for (size_t i = static_cast<size_t>(from); i < lines.size(); ++i) {
      if (lines[i] == line)
        return static_cast<long>(i);
    }
    return -1;
  }
};

}  // namespace quillet::testing
