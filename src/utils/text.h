#pragma once

#include <string>

namespace quillet {

// Text with white space removed at both ends.
std::string trim(const std::string& text);

// Text with A-Z turned to a-z and every other byte (UTF-8 included) kept.
std::string ascii_lower(std::string text);

}  // namespace quillet
