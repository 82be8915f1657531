#include "platform/system_paths.h"

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quillet {

std::string executable_path() {
#ifdef _WIN32
  wchar_t buffer[MAX_PATH * 4];
  DWORD length = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
  if (length == 0)
    return {};
  return std::filesystem::path(std::wstring(buffer, length)).u8string();
#else
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
#endif
}

}  // namespace quillet
