#pragma once

#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "platform/runtime.h"

namespace quillet::cli {

// Runs one parsed command against `runtime` and gives the exit status.
int run_command(const CliOptions& options, const Runtime& runtime);

// The runtime for a real device: the system's, with one choice of capture
// method per device, or `shell screencap -p` alone when QLT_CAPTURE is "png".
Runtime device_runtime();

// The whole command line: parsing, choosing the runtime (the simulated device
// for --sim), running. Gives the exit status.
int run_cli(const std::vector<std::string>& args);

}  // namespace quillet::cli
