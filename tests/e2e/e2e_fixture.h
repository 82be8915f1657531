#pragma once

#include <iostream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/adb_testbed.h"
#include "utils/resource_path.h"

namespace quillet::e2e {

inline std::string demo_scenario() {
  return get_resource_path("sim/scenarios/demo.json");
}

// Starts a testbed per test and shows both processes' logs when a test fails.
class E2eTest : public ::testing::Test {
 protected:
  // True once the private server and the daemon are up and connected.
  bool start(const std::string& scenario_file) {
    bed = std::make_unique<AdbTestbed>(scenario_file);
    return bed->failure().empty();
  }
  void TearDown() override {
    if (HasFailure() && bed)
      std::cout << bed->logs() << std::flush;
  }

  std::unique_ptr<AdbTestbed> bed;
};

}  // namespace quillet::e2e
