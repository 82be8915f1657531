#pragma once

#include <string>
#include <vector>

#include "scripts/coordinate_script_executor.h"

namespace quillet {

// The coordinate-script debugging task: starts the executor, replays each
// name in order with its start and outcome lines, stops it and says so.
// Gives true when every script succeeded.
bool replay_coordinate_scripts(CoordinateScriptExecutor& executor,
                               const std::vector<std::string>& names);

}  // namespace quillet
