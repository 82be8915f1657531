#pragma once

#include <map>
#include <memory>
#include <string>

#include "cli/cli_context.h"
#include "cli/daily_run_kinds.h"

namespace quillet::cli {

// "run dreamland": the dreamland explorer takes no keys of its own (only
// stop_after, taken out before); any other key is an error.
std::shared_ptr<RunnableScript> make_dreamland_run(const CliContext& context,
                                                   std::map<std::string, std::string> settings,
                                                   std::string& error);

}  // namespace quillet::cli
