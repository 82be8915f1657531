#include "scripts/daily/sweep_record_path.h"

#include <filesystem>

#include "utils/resource_path.h"

namespace quillet {

namespace fs = std::filesystem;

// Paths stay UTF-8 from end to end: a narrow path here is the ANSI code page
// on Windows, which cannot hold every folder name a user may have.
std::string sweep_record_path_in(const std::string& installation) {
  return (fs::u8path(installation) / "runs" / "ninja_fragments.sqlite3").u8string();
}

std::string default_sweep_record_path() {
  return sweep_record_path_in(application_dir());
}

std::string make_record_folder(const std::string& path) {
  const fs::path directory = fs::u8path(path).parent_path();
  if (directory.empty())
    return {};
  std::error_code error;
  fs::create_directories(directory, error);
  if (error)
    return "创建目录失败: " + directory.u8string() + ": " + error.message();
  return {};
}

}  // namespace quillet
