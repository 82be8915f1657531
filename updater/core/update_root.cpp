#include "core/update_root.h"

#include <cstdio>
#include <cstdlib>

namespace quillet::updater {

namespace fs = std::filesystem;

std::optional<std::string> process_environment(const std::string& name) {
#ifdef _WIN32
  std::wstring wide(name.begin(), name.end());
  const wchar_t* value = _wgetenv(wide.c_str());
  if (value == nullptr)
    return std::nullopt;
  return fs::path(value).u8string();
#else
  const char* value = std::getenv(name.c_str());
  if (value == nullptr)
    return std::nullopt;
  return std::string(value);
#endif
}

fs::path home_directory(const EnvironmentLookup& environment) {
#ifdef _WIN32
  std::optional<std::string> home = environment("USERPROFILE");
#else
  std::optional<std::string> home = environment("HOME");
#endif
  return home ? fs::u8path(*home) : fs::path();
}

fs::path update_root(const EnvironmentLookup& environment) {
  std::optional<std::string> local = environment("LOCALAPPDATA");
  if (local && !local->empty())
    return fs::u8path(*local) / "QLT" / "updates";
  return home_directory(environment) / ".local" / "share" / "QLT" / "updates";
}

namespace {

bool kept_in_name(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

}  // namespace

std::string backup_name(const std::string& version, const std::tm& local_start) {
  std::string name;
  for (char c : version.empty() ? std::string("update") : version) {
    if (kept_in_name(c))
      name += c;
    else if (name.empty() || name.back() != '_')
      name += '_';
  }
  char stamp[80];
  std::snprintf(stamp, sizeof(stamp), "_%04d%02d%02d_%02d%02d%02d", local_start.tm_year + 1900,
                local_start.tm_mon + 1, local_start.tm_mday, local_start.tm_hour,
                local_start.tm_min, local_start.tm_sec);
  return name + stamp;
}

}  // namespace quillet::updater
