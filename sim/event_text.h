#pragma once

#include <string>

#include "sim_device.h"

namespace quillet::sim {

// One input as a line: "event tap [640,680] on lobby".
std::string event_line(const InputEvent& event);

}  // namespace quillet::sim
