#pragma once

#include <string>

namespace quillet {

// A screen coordinate as the device's `input` tool receives it: decimal text,
// exactly as the caller gave the number (no scaling, no rounding).
class Coordinate {
 public:
  Coordinate(int value);  // NOLINT: numbers convert implicitly, as at every call site
  Coordinate(long value);
  Coordinate(double value);
  explicit Coordinate(std::string text) : text_(std::move(text)) {}

  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace quillet
