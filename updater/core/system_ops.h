#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "core/status.h"

namespace quillet::updater {

namespace fs = std::filesystem;

// Bytes to be written into a file, read piece by piece (an archive member).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes into `buffer`; `*got` is 0 at the end.
  virtual Status read(char* buffer, std::size_t size, std::size_t* got) = 0;
};

// Every change the updater makes to the machine goes through this interface:
// the files it creates, copies and removes and the one program it starts.
// Reading is done directly. Keeping the changes behind one seam lets the tests
// make any single change fail and check what the updater leaves behind.
class SystemOps {
 public:
  virtual ~SystemOps() = default;
  // Creates a new, empty directory named `prefix` and a unique suffix in the
  // temporary directory.
  virtual Status make_temp_directory(const std::string& prefix, fs::path* created) = 0;
  virtual Status create_directories(const fs::path& directory) = 0;
  // Creates or truncates `path` (its directory exists) and fills it from `source`.
  virtual Status write_file(const fs::path& path, ByteSource& source, fs::perms perms) = 0;
  // Copies a regular file, overwriting `to`, keeping the permissions and the
  // modification time. A link at `to` is replaced, not written through.
  virtual Status copy_file(const fs::path& from, const fs::path& to) = 0;
  // Recreates the link `from` at `to` with the same target.
  virtual Status copy_symlink(const fs::path& from, const fs::path& to) = 0;
  // Removes a file, a link (not what it points to) or a directory with
  // everything below it.
  virtual Status remove_all(const fs::path& path) = 0;
  // Renames `from` to `to` on the same volume; a file at `to` is replaced in
  // one step, so that there is never a moment without either.
  virtual Status rename(const fs::path& from, const fs::path& to) = 0;
  // Writes a file's or a directory's contents and entries through to the disk
  // (fsync; FlushFileBuffers on Windows), so that what comes after it never
  // reaches the disk before it.
  virtual Status flush(const fs::path& path) = 0;
  // Starts `program` without arguments in `working_directory`, detached from
  // the updater; does not wait for it.
  virtual Status start_program(const fs::path& program, const fs::path& working_directory) = 0;
};

// The operations on the real file system and process table.
class RealSystemOps : public SystemOps {
 public:
  Status make_temp_directory(const std::string& prefix, fs::path* created) override;
  Status create_directories(const fs::path& directory) override;
  Status write_file(const fs::path& path, ByteSource& source, fs::perms perms) override;
  Status copy_file(const fs::path& from, const fs::path& to) override;
  Status copy_symlink(const fs::path& from, const fs::path& to) override;
  Status remove_all(const fs::path& path) override;
  Status rename(const fs::path& from, const fs::path& to) override;
  Status flush(const fs::path& path) override;
  Status start_program(const fs::path& program, const fs::path& working_directory) override;
};

// Text of a file-system error with the path it concerns.
std::string describe(const std::error_code& error, const fs::path& path);

}  // namespace quillet::updater
