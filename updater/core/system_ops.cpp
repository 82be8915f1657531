#include "core/system_ops.h"

#include <fstream>
#include <random>
#include <vector>

#include "core/process_start.h"
#include "core/system_error.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#endif

namespace quillet::updater {

std::string describe(const std::error_code& error, const fs::path& path) {
  return error.message() + ": " + path.u8string();
}

Status RealSystemOps::make_temp_directory(const std::string& prefix, fs::path* created) {
  std::error_code error;
  fs::path base = fs::temp_directory_path(error);
  if (error)
    return Status::failure(error.message());
#ifdef _WIN32
  std::random_device seed;
  std::mt19937_64 generator(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = base / fs::u8path(prefix + std::to_string(generator()));
    if (fs::create_directory(candidate, error)) {
      *created = candidate;
      return Status::success();
    }
    if (error)
      return Status::failure(describe(error, candidate));
  }
  return Status::failure("cannot create a temporary directory in " + base.u8string());
#else
  std::string pattern = (base / (prefix + "XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr)
    return Status::failure(std::string(std::strerror(errno)) + ": " + pattern);
  *created = fs::path(buffer.data());
  return Status::success();
#endif
}

Status RealSystemOps::create_directories(const fs::path& directory) {
  std::error_code error;
  fs::create_directories(directory, error);
  return error ? Status::failure(describe(error, directory)) : Status::success();
}

Status RealSystemOps::write_file(const fs::path& path, ByteSource& source, fs::perms perms) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out)
    return Status::failure("cannot create file: " + path.u8string());
  std::vector<char> buffer(1 << 16);
  for (;;) {
    std::size_t got = 0;
    Status read = source.read(buffer.data(), buffer.size(), &got);
    if (!read.ok())
      return read;
    if (got == 0)
      break;
    out.write(buffer.data(), static_cast<std::streamsize>(got));
    if (!out)
      return Status::failure("cannot write file: " + path.u8string());
  }
  out.close();
  if (!out)
    return Status::failure("cannot write file: " + path.u8string());
  std::error_code error;
  fs::permissions(path, perms, fs::perm_options::replace, error);
  return error ? Status::failure(describe(error, path)) : Status::success();
}

Status RealSystemOps::copy_file(const fs::path& from, const fs::path& to) {
  std::error_code error;
  if (fs::is_symlink(fs::symlink_status(to, error))) {
    fs::remove(to, error);
    if (error)
      return Status::failure(describe(error, to));
  }
#ifdef _WIN32
  // The C++ library's copy_file refuses to replace a file here ("File
  // exists"); the system's own copy replaces it and keeps its times.
  if (!CopyFileW(from.c_str(), to.c_str(), FALSE))
    return Status::failure(last_system_error() + ": " + to.u8string());
  return Status::success();
#else
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  if (error)
    return Status::failure(describe(error, from));
  fs::file_status source = fs::status(from, error);
  if (!error)
    fs::permissions(to, source.permissions(), fs::perm_options::replace, error);
  if (error)
    return Status::failure(describe(error, to));
  fs::file_time_type time = fs::last_write_time(from, error);
  if (!error)
    fs::last_write_time(to, time, error);
  return error ? Status::failure(describe(error, to)) : Status::success();
#endif
}

Status RealSystemOps::copy_symlink(const fs::path& from, const fs::path& to) {
  std::error_code error;
  if (fs::symlink_status(to, error).type() != fs::file_type::not_found) {
    fs::remove_all(to, error);
    if (error)
      return Status::failure(describe(error, to));
  }
  fs::copy_symlink(from, to, error);
  return error ? Status::failure(describe(error, from)) : Status::success();
}

Status RealSystemOps::remove_all(const fs::path& path) {
  std::error_code error;
  fs::remove_all(path, error);
  return error ? Status::failure(describe(error, path)) : Status::success();
}

Status RealSystemOps::rename(const fs::path& from, const fs::path& to) {
#ifdef _WIN32
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return Status::failure(last_system_error() + ": " + from.u8string());
  return Status::success();
#else
  std::error_code error;
  fs::rename(from, to, error);
  return error ? Status::failure(describe(error, from)) : Status::success();
#endif
}

Status RealSystemOps::flush(const fs::path& path) {
#ifdef _WIN32
  std::error_code error;
  const bool directory = fs::is_directory(fs::symlink_status(path, error));
  HANDLE handle =
      CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, directory ? FILE_FLAG_BACKUP_SEMANTICS : 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // NTFS writes directory entries through its own journal; a directory
    // that cannot be opened for flushing is not an error.
    if (directory)
      return Status::success();
    return Status::failure(last_system_error() + ": " + path.u8string());
  }
  const bool flushed = FlushFileBuffers(handle) != 0;
  const std::string error_text = flushed ? std::string() : last_system_error();
  CloseHandle(handle);
  if (!flushed && !directory)
    return Status::failure(error_text + ": " + path.u8string());
  return Status::success();
#else
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (descriptor < 0)
    return Status::failure(std::string(std::strerror(errno)) + ": " + path.u8string());
  const int synced = ::fsync(descriptor);
  const int saved = errno;
  ::close(descriptor);
  if (synced != 0)
    return Status::failure(std::string(std::strerror(saved)) + ": " + path.u8string());
  return Status::success();
#endif
}

Status RealSystemOps::start_program(const fs::path& program, const fs::path& working_directory) {
  return start_detached(program, working_directory);
}

}  // namespace quillet::updater
