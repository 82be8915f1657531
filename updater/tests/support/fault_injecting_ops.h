#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/system_ops.h"

namespace quillet::updater::testing {

// How an injected fault shows: as a failed result, or as an exception (which
// the file-system library may throw where no error code is asked for).
enum class FaultKind { fails, throws };

// A program start as the updater asked for it, with the bytes of the program
// file at that moment (which tells the old executable from the new one).
struct StartedProgram {
  std::filesystem::path program;
  std::filesystem::path working_directory;
  std::string content;
};

// One operation that went through the seam.
struct Operation {
  std::string kind;  // "make_temp_directory", "create_directories", "write_file", ...
  std::filesystem::path path;
  bool failed;
};

// The real file operations, counted; the operations whose 1-based numbers are
// in `failing` fail instead, without touching anything. Programs are not
// really started: each start is recorded in `started`.
class FaultInjectingOps : public SystemOps {
 public:
  explicit FaultInjectingOps(std::set<int> failing = {}, FaultKind kind = FaultKind::fails)
      : failing_(std::move(failing)), kind_(kind) {}

  Status make_temp_directory(const std::string& prefix, fs::path* created) override;
  Status create_directories(const fs::path& directory) override;
  Status write_file(const fs::path& path, ByteSource& source, fs::perms perms) override;
  Status copy_file(const fs::path& from, const fs::path& to) override;
  Status copy_symlink(const fs::path& from, const fs::path& to) override;
  Status remove_all(const fs::path& path) override;
  Status rename(const fs::path& from, const fs::path& to) override;
  Status flush(const fs::path& path) override;
  Status start_program(const fs::path& program, const fs::path& working_directory) override;

  const std::vector<Operation>& operations() const { return operations_; }
  const std::vector<StartedProgram>& started() const { return started_; }
  // The temporary directories made through the seam, for cleaning up.
  const std::vector<fs::path>& temp_directories() const { return temp_directories_; }

 private:
  // Counts one operation; true when it is to fail.
  bool next(const std::string& kind, const fs::path& path);

  std::set<int> failing_;
  FaultKind kind_;
  RealSystemOps real_;
  std::vector<Operation> operations_;
  std::vector<StartedProgram> started_;
  std::vector<fs::path> temp_directories_;
};

}  // namespace quillet::updater::testing
