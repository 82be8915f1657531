#pragma once

#include <optional>
#include <string>

namespace quillet {

// An environment variable's value as UTF-8, or nothing when it is not set.
// Windows keeps the environment in UTF-16 and it is read that way, so that a
// user folder such as C:\Users\张三 arrives whole whatever the code page.
std::optional<std::string> environment_variable(const std::string& name);

// The user's home folder (USERPROFILE on Windows, HOME elsewhere) as UTF-8,
// or empty when the variable is not set.
std::string user_home_dir();

}  // namespace quillet
