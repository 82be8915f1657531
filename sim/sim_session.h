#pragma once

#include <memory>
#include <string>

#include "platform/runtime.h"
#include "scenario.h"
#include "sim_device.h"

namespace quillet::sim {

// A simulated device with its in-process adb front on a virtual clock: what a
// test or `quillet-cli --sim` runs scripts against.
struct SimSession {
  std::shared_ptr<VirtualClock> clock;
  std::shared_ptr<SimDevice> device;
  Runtime runtime;
};

SimSession make_sim_session(Scenario scenario);
// Throws std::runtime_error when the file cannot be read or is not a scenario.
SimSession make_sim_session_from_file(const std::string& path);

}  // namespace quillet::sim
