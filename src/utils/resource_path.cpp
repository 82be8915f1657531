#include "utils/resource_path.h"

#include <filesystem>

#include "platform/system_paths.h"

#ifndef QUILLET_SOURCE_DIR
#define QUILLET_SOURCE_DIR "."
#endif

namespace quillet {

namespace fs = std::filesystem;

namespace {

// A packaged build carries its assets beside the executable.
const std::string& install_root() {
  static const std::string root = [] {
    const std::string exe = executable_path();
    if (exe.empty())
      return std::string();
    fs::path dir = fs::u8path(exe).parent_path();
    std::error_code error;
    return fs::is_directory(dir / "assets", error) ? dir.u8string() : std::string();
  }();
  return root;
}

std::string source_root() {
  return fs::u8path(QUILLET_SOURCE_DIR).lexically_normal().u8string();
}

}  // namespace

std::string resource_root() {
  const std::string& installed = install_root();
  return installed.empty() ? source_root() : installed;
}

std::string application_dir() {
  return resource_root();
}

std::string get_resource_path(const std::string& relative_path) {
  fs::path relative = fs::u8path(relative_path);
  if (relative.is_absolute())
    return relative.u8string();
  return (fs::u8path(resource_root()) / relative).lexically_normal().u8string();
}

const std::string& config_file() {
  static const std::string path = (fs::u8path(application_dir()) / "config.json").u8string();
  return path;
}

}  // namespace quillet
