#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "cli/cli_context.h"

namespace quillet::cli {

// A daily chore's script behind the one shape the runner needs.
struct ChoreScript {
  std::function<void()> start;
  std::function<void()> stop;
};

// True for "alliance", "sa" and "yabiao".
bool is_daily_chore(const std::string& kind);

// The chore of kind `kind` built from its keys ("sa": country; "yabiao":
// count=1|2, tow_password). Nothing when no chore has that name; a null
// script with `error` set for an unknown key or a bad value.
std::optional<std::shared_ptr<ChoreScript>> make_daily_chore(
    const std::string& kind, const std::map<std::string, std::string>& settings,
    const CliContext& context, std::string& error);

}  // namespace quillet::cli
