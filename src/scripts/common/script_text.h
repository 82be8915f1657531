#pragma once

#include <cstdio>
#include <string>

#include <opencv2/core.hpp>

namespace quillet {

// Confidences print with two decimals in every script line.
inline std::string format_confidence(double confidence) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", confidence);
  return buffer;
}

// A point as scripts print it: "(x, y)".
inline std::string format_point(int x, int y) {
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}
inline std::string format_point(const cv::Point& point) {
  return format_point(point.x, point.y);
}

}  // namespace quillet
