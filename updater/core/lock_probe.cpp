#include "core/lock_probe.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace quillet::updater {

#ifdef _WIN32

namespace fs = std::filesystem;

namespace {

// Opens `file` with no sharing at all: that fails while anyone else has it open.
Status probe_file(const fs::path& file) {
  HANDLE handle = CreateFileW(file.wstring().c_str(), GENERIC_READ | DELETE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION)
      return Status::failure("文件被占用：" + file.u8string());
    return Status::success();  // unreadable files are the backup's to report
  }
  CloseHandle(handle);
  return Status::success();
}

Status probe_entry(const fs::directory_entry& entry) {
  std::error_code error;
  if (!entry.is_directory(error))
    return entry.is_regular_file(error) ? probe_file(entry.path()) : Status::success();
  for (fs::recursive_directory_iterator it(entry.path(), error), end; !error && it != end;
       it.increment(error)) {
    if (!it->is_regular_file(error))
      continue;
    Status probed = probe_file(it->path());
    if (!probed.ok())
      return probed;
  }
  return Status::success();
}

}  // namespace

Status find_locked_file(const std::vector<fs::path>& planned) {
  for (const fs::path& path : planned) {
    Status probed = probe_entry(fs::directory_entry(path));
    if (!probed.ok())
      return probed;
  }
  return Status::success();
}

#else

Status find_locked_file(const std::vector<std::filesystem::path>&) {
  return Status::success();
}

#endif

}  // namespace quillet::updater
