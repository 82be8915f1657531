#include "home/cache_folder.h"

#include <filesystem>
#include <fstream>

#include "platform/environment.h"

namespace quillet::home {

namespace fs = std::filesystem;

namespace {

std::string cache_below(const std::string& base) {
  return (fs::u8path(base) / "QLT" / "cache" / "home").u8string();
}

}  // namespace

bool is_writable_dir(const std::string& dir) {
  try {
    std::error_code error;
    const fs::path folder = fs::u8path(dir);
    fs::create_directories(folder, error);
    if (!fs::is_directory(folder, error))
      return false;
    const fs::path probe = folder / ".write_test";
    {
      std::ofstream out(probe, std::ios::binary | std::ios::trunc);
      out << "ok";
      if (!out.flush())
        return false;
    }
    return fs::remove(probe, error);
  } catch (const std::exception&) {
    return false;  // a name the file system cannot take
  }
}

std::string choose_cache_dir(const std::string& app_data, const std::string& home_dir,
                             const std::string& temp_dir) {
  try {
    const std::string first = cache_below(app_data.empty() ? home_dir : app_data);
    if (is_writable_dir(first))
      return first;
  } catch (const std::exception&) {
  }
  try {
    return cache_below(temp_dir);
  } catch (const std::exception&) {
    return cache_below(".");
  }
}

std::string cache_dir_from_environment() {
  std::error_code error;
  const fs::path temp = fs::temp_directory_path(error);
  std::string temp_dir = ".";
  if (!error) {
    try {
      temp_dir = temp.u8string();
    } catch (const std::exception&) {
    }
  }
  return choose_cache_dir(environment_variable("APPDATA").value_or(std::string()), user_home_dir(),
                          temp_dir);
}

}  // namespace quillet::home
