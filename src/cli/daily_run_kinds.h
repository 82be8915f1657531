#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "cli/cli_context.h"

namespace quillet::cli {

// A script the run command drives, whatever its class: its start() and stop().
struct RunnableScript {
  std::function<void()> start;
  std::function<void()> stop;
};

// The daily kinds ("ninja_fragments", "daily_combination"): each builds its
// script from its own "key=value" settings (stop_after already taken out).
// Nothing, with `error` set, for an unknown key or a bad value.
using DailyKind = std::function<std::shared_ptr<RunnableScript>(
    const CliContext&, std::map<std::string, std::string> settings, std::string& error)>;
const std::map<std::string, DailyKind>& daily_run_kinds();

}  // namespace quillet::cli
