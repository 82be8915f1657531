#pragma once

// Whole numbers read from the simulator's JSON files. nlohmann's own
// get<int>() converts an out-of-range number with undefined behaviour, so
// every whole number in a scenario is read through these.

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace quillet::sim {

// A whole number of type T from a JSON number (a fraction is cut toward
// zero). A value beyond T's range is an error: converting it would be
// undefined, not merely wrong.
template <typename T>
T whole(const nlohmann::json& value) {
  if (!value.is_number())
    throw std::runtime_error(std::string("expected a number, got ") + value.type_name());
  using limits = std::numeric_limits<T>;
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // max() + 1 is a power of two, exact as a double even where max() is not.
    if (!std::isfinite(number) || number < static_cast<double>(limits::min()) ||
        number >= static_cast<double>(limits::max()) + 1.0) {
      throw std::runtime_error("number out of range: " + value.dump());
    }
    return static_cast<T>(number);
  }
  if (value.is_number_unsigned()) {
    if (value.get<uint64_t>() > static_cast<uint64_t>(limits::max()))
      throw std::runtime_error("number out of range: " + value.dump());
    return static_cast<T>(value.get<uint64_t>());
  }
  const int64_t number = value.get<int64_t>();
  if (number < static_cast<int64_t>(limits::min()) ||
      (number > 0 && static_cast<uint64_t>(number) > static_cast<uint64_t>(limits::max()))) {
    throw std::runtime_error("number out of range: " + value.dump());
  }
  return static_cast<T>(number);
}

// The member `key` as a whole number, or `fallback` when it is missing.
template <typename T>
T whole_or(const nlohmann::json& object, const char* key, T fallback) {
  auto found = object.find(key);
  return found == object.end() ? fallback : whole<T>(*found);
}

}  // namespace quillet::sim
