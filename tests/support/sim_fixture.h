#pragma once

#include <string>

#include "sim_session.h"
#include "utils/resource_path.h"

namespace quillet::testing {

inline std::string test_scenario(const std::string& name) {
  return get_resource_path("tests/scenarios/" + name);
}

inline std::string demo_scenario() {
  return get_resource_path("sim/scenarios/demo.json");
}

inline sim::SimSession session_for(const std::string& path) {
  return sim::make_sim_session_from_file(path);
}

}  // namespace quillet::testing

namespace quillet::testing {

// A session on a scenario file, beginning at the named scene.
inline sim::SimSession session_at(const std::string& scenario_file, const std::string& start) {
  auto scenario = sim::load_scenario_file(test_scenario(scenario_file));
  scenario.start = start;
  return sim::make_sim_session(std::move(scenario));
}

// The taps the device received, as "x,y".
inline std::vector<std::string> taps_of(sim::SimDevice& device) {
  std::vector<std::string> taps;
  for (const auto& event : device.events()) {
    if (event.kind == "tap")
      taps.push_back(event.args[0] + "," + event.args[1]);
  }
  return taps;
}

}  // namespace quillet::testing
