#include "config/config_store.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QSaveFile>

#include "config/config_codec.h"
#include "platform/print_sink.h"

namespace quillet {

namespace fs = std::filesystem;

ConfigLoadStatus load_config_file(const std::string& path, SecretStore& secrets,
                                  AppConfig& config) {
  std::error_code missing;
  if (!fs::exists(fs::u8path(path), missing)) {
    print("配置文件不存在，使用默认值");
    return ConfigLoadStatus::kMissing;
  }
  try {
    std::ifstream file(fs::u8path(path), std::ios::binary);
    if (!file)
      throw ConfigError("无法读取 " + path);
    std::stringstream buffer;
    buffer << file.rdbuf();
    const std::string text = buffer.str();
    // The file is plain UTF-8; a byte-order mark means another tool wrote it.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
      throw ConfigError("文件以 UTF-8 字节顺序标记 (BOM) 开头");
    apply_config_json(nlohmann::json::parse(text), config, secrets);
    return ConfigLoadStatus::kLoaded;
  } catch (const std::exception& failure) {
    print(std::string("加载配置失败: ") + failure.what());
    return ConfigLoadStatus::kFailed;
  }
}

bool save_config_file(const std::string& path, SecretStore& secrets, const AppConfig& config) {
  std::string error;
  try {
    error = write_file_atomically(path, config_to_json(config, secrets).dump(2, ' ', false));
  } catch (const std::exception& failure) {
    error = failure.what();
  }
  if (!error.empty()) {
    print("保存配置失败: " + error);
    return false;
  }
  print("配置已保存");
  return true;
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
