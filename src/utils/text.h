#pragma once

#include <string>

namespace quillet {

// Text with white space removed at both ends.
std::string trim(const std::string& text);

}  // namespace quillet
