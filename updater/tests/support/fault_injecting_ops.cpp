#include "support/fault_injecting_ops.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quillet::updater::testing {

namespace {

Status injected(const std::string& kind, const fs::path& path) {
  return Status::failure("injected failure: " + kind + " " + path.u8string());
}

}  // namespace

bool FaultInjectingOps::next(const std::string& kind, const fs::path& path) {
  bool fail = failing_.count(static_cast<int>(operations_.size()) + 1) != 0;
  operations_.push_back({kind, path, fail});
  if (fail && kind_ == FaultKind::throws)
    throw std::runtime_error(injected(kind, path).error);
  return fail;
}

Status FaultInjectingOps::make_temp_directory(const std::string& prefix, fs::path* created) {
  if (next("make_temp_directory", prefix))
    return injected("make_temp_directory", prefix);
  Status status = real_.make_temp_directory(prefix, created);
  if (status.ok())
    temp_directories_.push_back(*created);
  return status;
}

Status FaultInjectingOps::create_directories(const fs::path& directory) {
  if (next("create_directories", directory))
    return injected("create_directories", directory);
  return real_.create_directories(directory);
}

Status FaultInjectingOps::write_file(const fs::path& path, ByteSource& source, fs::perms perms) {
  if (next("write_file", path))
    return injected("write_file", path);
  return real_.write_file(path, source, perms);
}

Status FaultInjectingOps::copy_file(const fs::path& from, const fs::path& to) {
  if (next("copy_file", to))
    return injected("copy_file", to);
  return real_.copy_file(from, to);
}

Status FaultInjectingOps::copy_symlink(const fs::path& from, const fs::path& to) {
  if (next("copy_symlink", to))
    return injected("copy_symlink", to);
  return real_.copy_symlink(from, to);
}

Status FaultInjectingOps::remove_all(const fs::path& path) {
  if (next("remove_all", path))
    return injected("remove_all", path);
  return real_.remove_all(path);
}

Status FaultInjectingOps::rename(const fs::path& from, const fs::path& to) {
  if (next("rename", to))
    return injected("rename", to);
  return real_.rename(from, to);
}

// A flush shows only at a power loss, which no test here makes: it is counted
// and can be made to fail, but not written through (each costs milliseconds).
Status FaultInjectingOps::flush(const fs::path& path) {
  if (next("flush", path))
    return injected("flush", path);
  std::error_code error;
  if (!fs::exists(fs::symlink_status(path, error)))
    return Status::failure("No such file or directory: " + path.u8string());
  return Status::success();
}

Status FaultInjectingOps::start_program(const fs::path& program,
                                        const fs::path& working_directory) {
  if (next("start_program", program))
    return injected("start_program", program);
  std::ifstream in(program, std::ios::binary);
  if (!in)
    return Status::failure("No such file or directory: " + program.u8string());
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  started_.push_back({program, working_directory, content});
  return Status::success();
}

}  // namespace quillet::updater::testing
