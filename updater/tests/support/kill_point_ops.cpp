#include "support/kill_point_ops.h"

#include <signal.h>
#include <unistd.h>

#include <fstream>

namespace quillet::updater::testing {

void KillPointOps::next(const char* kind, const fs::path& path) {
  ++count_;
  if (!trace_.empty())
    std::ofstream(trace_, std::ios::app) << count_ << ' ' << kind << ' ' << path.u8string() << '\n';
  if (count_ == kill_at_)
    ::kill(::getpid(), SIGKILL);
}

Status KillPointOps::make_temp_directory(const std::string& prefix, fs::path* created) {
  next("make_temp_directory", prefix);
  return real_.make_temp_directory(prefix, created);
}
Status KillPointOps::create_directories(const fs::path& directory) {
  next("create_directories", directory);
  return real_.create_directories(directory);
}
Status KillPointOps::write_file(const fs::path& path, ByteSource& source, fs::perms perms) {
  next("write_file", path);
  return real_.write_file(path, source, perms);
}
Status KillPointOps::copy_file(const fs::path& from, const fs::path& to) {
  next("copy_file", to);
  return real_.copy_file(from, to);
}
Status KillPointOps::copy_symlink(const fs::path& from, const fs::path& to) {
  next("copy_symlink", to);
  return real_.copy_symlink(from, to);
}
Status KillPointOps::remove_all(const fs::path& path) {
  next("remove_all", path);
  return real_.remove_all(path);
}
Status KillPointOps::rename(const fs::path& from, const fs::path& to) {
  next("rename", to);
  return real_.rename(from, to);
}
Status KillPointOps::flush(const fs::path& path) {
  next("flush", path);
  return real_.flush(path);
}
Status KillPointOps::start_program(const fs::path& program, const fs::path& working_directory) {
  next("start_program", program);
  return real_.start_program(program, working_directory);
}

}  // namespace quillet::updater::testing
