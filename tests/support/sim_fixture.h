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
