#pragma once

#include <optional>
#include <string>

namespace quillet {

// The splash's length when the configuration gives none, and the bounds the
// splash keeps its length within (the upper one keeps the milliseconds of the
// timeline within an int).
inline constexpr double kStartupDefaultSeconds = 3.6;
inline constexpr double kStartupMinimumSeconds = 1.2;
inline constexpr double kStartupMaximumSeconds = 86400.0;

// Whether the start-up splash shows. `skip_value` is QLT_SKIP_STARTUP's value
// (nothing when unset): "1", "true" or "True" around blanks switch it off.
// Otherwise config.json's `startup_animation` decides when it is a JSON truth
// value, or a map with a truthy `enabled` (true when absent); anything else,
// an unreadable file included, shows it.
bool startup_enabled(const std::optional<std::string>& skip_value, const std::string& config_path);
// The same, from the process environment and the application's config.json.
bool startup_enabled();

// The timeline's length: a map's `seconds` when it is a non-zero number,
// otherwise (or on any error) kStartupDefaultSeconds.
double startup_seconds(const std::string& config_path);
double startup_seconds();

}  // namespace quillet
