#pragma once

#include <cstdio>
#include <string>

namespace quillet::talisman {

// Brightness values print with one decimal in the talisman's lines.
inline std::string one_decimal(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

}  // namespace quillet::talisman
