#pragma once

#include <string>

namespace quillet {

// Absolute path of the running executable, or empty when it cannot be told.
std::string executable_path();

}  // namespace quillet
