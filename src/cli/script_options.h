#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "scripts/arena/arena_script.h"

namespace quillet::cli {

// "key=value" arguments as a map; nothing (with `error` set) when one is not
// of that form or a key repeats.
std::optional<std::map<std::string, std::string>> parse_key_values(
    const std::vector<std::string>& args, std::string& error);

// Takes "stop_after" (seconds, above 0) out of the settings: nothing when it
// is absent; `error` is set when its value is not such a number.
std::optional<double> take_stop_after(std::map<std::string, std::string>& settings,
                                      std::string& error);

// The arena's options from "key=value" settings: lists comma-separated, truth
// values true/false, whole numbers. Unknown keys and bad values are errors.
std::optional<ArenaOptions> arena_options_from(const std::map<std::string, std::string>& settings,
                                               std::string& error);

}  // namespace quillet::cli
