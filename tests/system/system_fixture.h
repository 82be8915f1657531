#pragma once

#include <filesystem>
#include <string>

namespace quillet::system_testing {

// A fresh folder under the system's temporary folder, named with Chinese
// characters as a user's profile may be, removed at the end.
struct ProfileFolder {
  ProfileFolder();
  ~ProfileFolder();
  ProfileFolder(const ProfileFolder&) = delete;
  ProfileFolder& operator=(const ProfileFolder&) = delete;
  std::filesystem::path path;
  std::string utf8() const { return path.u8string(); }
};

// Sets (or with `value` unset, removes) an environment variable for this
// process, as UTF-8, and puts the old value back at the end.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string name, const std::string& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

std::string read_file(const std::filesystem::path& path);

// Waits in real time, at most `seconds`, for `file` to appear.
bool wait_for_file(const std::filesystem::path& file, double seconds);

}  // namespace quillet::system_testing
