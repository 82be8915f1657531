#include "home/home_cache.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "utils/bounded_json.h"

namespace quillet::home {

namespace fs = std::filesystem;

std::string join_path(const std::string& dir, const std::string& name) {
  return (fs::u8path(dir) / fs::u8path(name)).u8string();
}

const std::string& user_cache_dir() {
  static const std::string chosen = cache_dir_from_environment();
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
