#include "home/home_cache.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "utils/bounded_json.h"

namespace quillet::home {

namespace fs = std::filesystem;

namespace {

std::string env_text(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string cache_below(const std::string& base) {
  return (fs::u8path(base) / "QLT" / "cache" / "home").u8string();
}

}  // namespace

std::string join_path(const std::string& dir, const std::string& name) {
  return (fs::u8path(dir) / fs::u8path(name)).u8string();
}

bool is_writable_dir(const std::string& dir) {
  std::error_code error;
  fs::create_directories(fs::u8path(dir), error);
  if (!fs::is_directory(fs::u8path(dir), error))
    return false;
  const fs::path probe = fs::u8path(dir) / ".write_test";
  {
    std::ofstream out(probe, std::ios::binary | std::ios::trunc);
    out << "ok";
    if (!out.flush())
      return false;
  }
  return fs::remove(probe, error);
}

std::string choose_cache_dir(const std::string& app_data, const std::string& home_dir,
                             const std::string& temp_dir) {
  const std::string first = cache_below(app_data.empty() ? home_dir : app_data);
  if (is_writable_dir(first))
    return first;
  return cache_below(temp_dir);
}

const std::string& user_cache_dir() {
  static const std::string chosen = [] {
    std::error_code error;
    const fs::path temp = fs::temp_directory_path(error);
    return choose_cache_dir(env_text("APPDATA"), QDir::homePath().toStdString(),
                            error ? std::string(".") : temp.u8string());
  }();
  return chosen;
}

bool write_file_atomically(const std::string& path, const std::string& bytes) {
  const QString target = QString::fromStdString(path);
  if (!QDir().mkpath(QFileInfo(target).absolutePath()))
    return false;
  // QSaveFile writes a uniquely named temporary file (never one a stranger
  // placed there) and renames it over the target on commit.
  QSaveFile file(target);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
      static_cast<qint64>(bytes.size())) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

void cache_write(const std::string& path, const nlohmann::json& data) {
  try {
    write_file_atomically(path, data.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
  } catch (...) {
    // A cache is a convenience; failing to keep one is not reported.
  }
}

std::optional<nlohmann::json> cache_read(const std::string& path) {
  std::ifstream in(fs::u8path(path), std::ios::binary);
  if (!in)
    return std::nullopt;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    return parse_bounded_json(text);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace quillet::home
