#include "mouse/coordinate.h"

#include <charconv>

namespace quillet {

Coordinate::Coordinate(int value) : text_(std::to_string(value)) {}

Coordinate::Coordinate(long value) : text_(std::to_string(value)) {}

Coordinate::Coordinate(double value) {
  // The shortest text that reads back as the same number: 640.5 stays "640.5".
  char buffer[32];
  auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  text_.assign(buffer, written.ptr);
}

}  // namespace quillet
