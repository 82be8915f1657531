#pragma once

#include <string>
#include <vector>

#include "core/system_ops.h"

namespace quillet::updater {

// The whole program after its arguments arrived as UTF-8: parses them, runs
// the updater on this machine through `ops` and returns the exit status
// (2 for a usage error).
int run_program(const std::vector<std::string>& args, SystemOps& ops);

}  // namespace quillet::updater
