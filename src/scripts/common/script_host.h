#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quillet {

// Runs a script's `start()` as a worker's body. An error that leaves it ends
// this call only, never the process: its message goes to the error stream
// (not through the print sink, so the log view is left as it was) and is
// given back; nothing when the body returned normally.
std::optional<std::string> run_script_body(const std::function<void()>& body);

}  // namespace quillet
