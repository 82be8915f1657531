#include "watchdog/bug_report.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include <zip.h>
#include <nlohmann/json.hpp>

#include "adb/adb_manager.h"
#include "config/compiled_version.h"
#include "config/program_version.h"
#include "utils/bounded_json.h"

namespace quillet {

namespace fs = std::filesystem;

namespace {

// Shorter texts would take out ordinary words and numbers.
constexpr size_t kShortestSecret = 4;
constexpr std::uintmax_t kLargestFile = 32u << 20;

bool secret_key(std::string key) {
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* word : {"password", "passwd", "token", "secret", "cookie"}) {
    if (key.find(word) != std::string::npos)
      return true;
  }
  return false;
}

void strip(nlohmann::ordered_json& value, std::vector<std::string>& removed) {
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end();) {
      if (secret_key(it.key())) {
        if (it.value().is_string())
          removed.push_back(it.value().get<std::string>());
        it = value.erase(it);
      } else {
        strip(it.value(), removed);
        ++it;
      }
    }
  } else if (value.is_array()) {
    for (auto& item : value)
      strip(item, removed);
  }
}

std::optional<std::string> read_file(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error) || fs::file_size(path, error) > kLargestFile)
    return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return file ? std::optional<std::string>(bytes.str()) : std::nullopt;
}

std::string without(std::string text, const std::vector<std::string>& secrets) {
  for (const auto& secret : secrets) {
    if (secret.size() < kShortestSecret)
      continue;
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
      text.replace(at, secret.size(), "***");
  }
  return text;
}

// One zip being written; the buffers must live until zip_close.
class ZipWriter {
 public:
  explicit ZipWriter(const std::string& path, std::string& error) {
    int code = 0;
    zip_ = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip_) {
      zip_error_t failure;
      zip_error_init_with_code(&failure, code);
      error = zip_error_strerror(&failure);
      zip_error_fini(&failure);
    }
  }
  ~ZipWriter() {
    if (zip_)
      zip_discard(zip_);
  }
  bool open() const { return zip_ != nullptr; }
  bool add(const std::string& name, std::string bytes) {
    buffers_.push_back(std::make_unique<std::string>(std::move(bytes)));
    const std::string& kept = *buffers_.back();
    zip_source_t* source = zip_source_buffer(zip_, kept.data(), kept.size(), 0);
    if (!source)
      return false;
    if (zip_file_add(zip_, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      zip_source_free(source);
      return false;
    }
    return true;
  }
  bool close(std::string& error) {
    if (zip_close(zip_) != 0) {
      error = zip_strerror(zip_);
      return false;
    }
    zip_ = nullptr;
    return true;
  }

 private:
  zip_t* zip_ = nullptr;
  std::vector<std::unique_ptr<std::string>> buffers_;
};

bool is_text_name(const fs::path& path) {
  const std::string ext = path.extension().string();
  return ext == ".log" || ext == ".txt" || ext == ".json";
}

}  // namespace

std::string config_without_secrets(const std::string& text, std::vector<std::string>& removed) {
  nlohmann::ordered_json config;
  try {
    config = parse_bounded_json<nlohmann::ordered_json>(text);
  } catch (const std::exception&) {
    config = nlohmann::ordered_json::object();
  }
  if (!config.is_object())
    config = nlohmann::ordered_json::object();
  strip(config, removed);
  return config.dump(2);
}

bool write_bug_report(const std::string& zip_path, const BugReportSources& sources,
                      std::string& error) {
  const fs::path dir = fs::u8path(sources.application_dir);
  std::vector<std::string> secrets = sources.secrets;
  std::string config = "{}";
  if (auto text = read_file(dir / "config.json"))
    config = config_without_secrets(*text, secrets);

  ZipWriter zip(zip_path, error);
  if (!zip.open())
    return false;
  bool added = zip.add("config.json", without(config, secrets));
  added &= zip.add("version.txt", "Quillet " + sources.version + "\n");
  std::string device;
  if (sources.device_properties.empty()) {
    device = "设备: 未连接\n";
  } else {
    auto property = [&](const char* name) {
      auto found = sources.device_properties.find(name);
      return found == sources.device_properties.end() ? std::string("未知") : found->second;
    };
    device = "设备型号: " + property("ro.product.model") +
             "\nAndroid 版本: " + property("ro.build.version.release") + "\n";
  }
  added &= zip.add("device.txt", device);
  for (const char* name : {"crash.log", "startup_debug.log"}) {
    if (auto text = read_file(dir / name))
      added &= zip.add(name, without(*text, secrets));
  }
  // logs/: everything, but of the evidence folders only the recent ones.
  const fs::path logs = dir / "logs";
  const auto oldest = fs::file_time_type::clock::now() -
                      std::chrono::hours(24) * sources.error_days -
                      (std::chrono::system_clock::now() - sources.now);
  std::error_code walk;
  for (auto it = fs::recursive_directory_iterator(logs, walk);
       !walk && it != fs::recursive_directory_iterator(); it.increment(walk)) {
    const fs::path relative = fs::relative(it->path(), dir, walk);
    std::error_code ignored;
    if (it->is_directory(ignored)) {
      if (relative.parent_path() == fs::path("logs") / "errors" &&
          fs::last_write_time(it->path(), ignored) < oldest)
        it.disable_recursion_pending();
      continue;
    }
    auto bytes = read_file(it->path());
    if (!bytes)
      continue;
    added &= zip.add(relative.generic_u8string(),
                     is_text_name(it->path()) ? without(*bytes, secrets) : *bytes);
  }
  if (!added) {
    error = "无法加入压缩包";
    return false;
  }
  return zip.close(error);
}

BugReportExport export_bug_report(const std::string& zip_path, const std::string& application_dir,
                                  const std::string& adb_path, const std::string& device_id,
                                  const Runtime& runtime, std::vector<std::string> secrets) {
  BugReportSources sources;
  sources.application_dir = application_dir;
  sources.version = program_version(kCompiledVersion);
  sources.now = runtime.clock->now();
  sources.device_properties = ADBManager(adb_path, runtime).get_device_info(device_id);
  sources.secrets = std::move(secrets);
  std::string error;
  if (!write_bug_report(zip_path, sources, error))
    return {false, "导出问题报告失败: " + error};
  return {true, "问题报告已导出: " + zip_path};
}

}  // namespace quillet
