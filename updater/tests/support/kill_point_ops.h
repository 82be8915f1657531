#pragma once

#include <filesystem>
#include <string>

#include "core/system_ops.h"

namespace quillet::updater::testing {

// The real operations, counted; the one numbered `kill_at` (1-based) is not
// carried out: the process kills itself with SIGKILL instead, as a power cut
// or a task manager would end it. 0 kills never. With a `trace` file every
// operation is appended to it first ("{n} {kind} {path}"), so that a test can
// say where a kill fell.
class KillPointOps : public SystemOps {
 public:
  KillPointOps(long kill_at, std::filesystem::path trace)
      : kill_at_(kill_at), trace_(std::move(trace)) {}

  Status make_temp_directory(const std::string& prefix, fs::path* created) override;
  Status create_directories(const fs::path& directory) override;
  Status write_file(const fs::path& path, ByteSource& source, fs::perms perms) override;
  Status copy_file(const fs::path& from, const fs::path& to) override;
  Status copy_symlink(const fs::path& from, const fs::path& to) override;
  Status remove_all(const fs::path& path) override;
  Status rename(const fs::path& from, const fs::path& to) override;
  Status flush(const fs::path& path) override;
  Status start_program(const fs::path& program, const fs::path& working_directory) override;

 private:
  void next(const char* kind, const fs::path& path);

  long kill_at_;
  std::filesystem::path trace_;
  long count_ = 0;
  RealSystemOps real_;
};

}  // namespace quillet::updater::testing
