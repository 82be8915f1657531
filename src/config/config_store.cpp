#include "config/config_store.h"

#include <filesystem>
#include <fstream>

#include <QSaveFile>

#include "config/config_codec.h"
#include "platform/print_sink.h"
#include "utils/bounded_json.h"
#include "utils/local_time.h"

namespace quillet {

namespace fs = std::filesystem;

namespace {

std::string read_config_text(const std::string& path) {
  std::ifstream file(fs::u8path(path), std::ios::binary);
  if (!file)
    throw ConfigError("无法读取 " + path);
  std::string text(kConfigFileLimit + 1, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (file.bad())
    throw ConfigError("无法读取 " + path);
  text.resize(static_cast<size_t>(file.gcount()));
  if (text.size() > kConfigFileLimit)
    throw ConfigError("文件超过 " + std::to_string(kConfigFileLimit) + " 字节");
  // The file is plain UTF-8; a byte-order mark means another tool wrote it.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0)
    throw ConfigError("文件以 UTF-8 字节顺序标记 (BOM) 开头");
  return text;
}

// Reads, parses and applies the file, printing nothing. Throws when the file
// as a whole cannot be read or parsed.
ConfigApplyReport apply_config_text(const std::string& path, SecretStore& secrets,
                                    AppConfig& config) {
  return apply_config_json(parse_bounded_json(read_config_text(path)), config, secrets);
}

// True when the file at `path` exists and would not load whole, so that a
// save would lose something it holds.
bool holds_unloadable_config(const std::string& path, SecretStore& secrets) {
  std::error_code missing;
  if (!fs::exists(fs::u8path(path), missing))
    return false;
  try {
    AppConfig scratch;
    return apply_config_text(path, secrets, scratch).rejected > 0;
  } catch (const std::exception&) {
    return true;
  }
}

// Copies the unloadable file aside; the error text, empty on success.
std::string keep_unloadable_config(const std::string& path) {
  const std::string kept = bad_config_path(path, std::chrono::system_clock::now());
  std::error_code failure;
  fs::copy_file(fs::u8path(path), fs::u8path(kept), fs::copy_options::overwrite_existing, failure);
  if (failure)
    return "无法保留无法读取的配置文件 " + kept + ": " + failure.message();
  print("无法读取的配置文件已保留为: " + kept);
  return {};
}

}  // namespace

ConfigLoadStatus load_config_file(const std::string& path, SecretStore& secrets,
                                  AppConfig& config) {
  std::error_code missing;
  if (!fs::exists(fs::u8path(path), missing)) {
    print("配置文件不存在，使用默认值");
    return ConfigLoadStatus::kMissing;
  }
  try {
    const ConfigApplyReport report = apply_config_text(path, secrets, config);
    for (const std::string& line : report.lines)
      print(line);
    return report.rejected == 0 ? ConfigLoadStatus::kLoaded : ConfigLoadStatus::kFailed;
  } catch (const std::exception& failure) {
    print(std::string("加载配置失败: ") + failure.what());
    return ConfigLoadStatus::kFailed;
  }
}

bool save_config_file(const std::string& path, SecretStore& secrets, const AppConfig& config) {
  std::string error;
  std::string password_error;
  try {
    if (holds_unloadable_config(path, secrets))
      error = keep_unloadable_config(path);
    if (error.empty()) {
      error = write_file_atomically(
          path, config_to_json(config, secrets, password_error).dump(2, ' ', false));
    }
  } catch (const std::exception& failure) {
    error = failure.what();
  }
  if (!error.empty()) {
    print("保存配置失败: " + error);
    return false;
  }
  print("配置已保存");
  if (!password_error.empty())
    print("二级密码未能保存: " + password_error);
  return true;
}

std::string bad_config_path(const std::string& path, std::chrono::system_clock::time_point when) {
  return path + ".bad-" + format_file_stamp(when);
}

std::string write_file_atomically(const std::string& path, const std::string& bytes,
                                  const ByteWriter& write) {
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly))
    return "无法写入 " + path + ": " + file.errorString().toStdString();
  const bool written = write ? write(file, bytes)
                             : file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                                   static_cast<qint64>(bytes.size());
  if (!written) {
    const std::string reason = file.errorString().toStdString();
    file.cancelWriting();
    return "写入 " + path + " 失败" + (reason.empty() ? "" : ": " + reason);
  }
  if (!file.commit())
    return "无法替换 " + path + ": " + file.errorString().toStdString();
  return {};
}

}  // namespace quillet
