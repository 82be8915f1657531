#include "platform/environment.h"

#include <cstdlib>

#ifdef _WIN32
#include <stdlib.h>

#include "platform/windows_text.h"
#endif

namespace quillet {

std::optional<std::string> environment_variable(const std::string& name) {
#ifdef _WIN32
  const wchar_t* value = _wgetenv(widen(name).c_str());
  if (value == nullptr)
    return std::nullopt;
  return narrow(value);
#else
  const char* value = std::getenv(name.c_str());
  if (value == nullptr)
    return std::nullopt;
  return std::string(value);
#endif
}

std::string user_home_dir() {
#ifdef _WIN32
  return environment_variable("USERPROFILE").value_or(std::string());
#else
  return environment_variable("HOME").value_or(std::string());
#endif
}

}  // namespace quillet
