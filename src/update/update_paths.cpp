#include "update/update_paths.h"

#include <QDir>
#include <QtGlobal>

namespace quillet::update {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> environment(const char* name) {
  if (!qEnvironmentVariableIsSet(name))
    return std::nullopt;
  return qEnvironmentVariable(name).toStdString();
}

bool kept_character(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

}  // namespace

fs::path update_root(const std::optional<std::string>& local_app_data, const std::string& home) {
  if (local_app_data && !local_app_data->empty())
    return fs::u8path(*local_app_data) / "QLT" / "updates";
  return fs::u8path(home) / ".local" / "share" / "QLT" / "updates";
}

fs::path update_root() {
  return update_root(environment("LOCALAPPDATA"), QDir::homePath().toStdString());
}

std::string version_directory_name(const std::string& version) {
  std::string name;
  bool in_run = false;
  for (unsigned char c : version) {
    if (kept_character(c))
      name += static_cast<char>(c);
    else if (!in_run)
      name += '_';
    in_run = !kept_character(c);
  }
  // Never a name that walks out of the root.
  if (name.empty() || name == "." || name == "..")
    name = "_";
  return name;
}

fs::path package_path(const fs::path& root, const std::string& version) {
  return root / fs::u8path(version_directory_name(version)) / "package.zip";
}

std::optional<fs::path> download_log_path() {
  const auto local = environment("LOCALAPPDATA");
  if (!local || local->empty())
    return std::nullopt;
  return update_root(local, {}) / "download.log";
}

}  // namespace quillet::update
