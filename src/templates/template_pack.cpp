#include "templates/template_pack.h"

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include <QCryptographicHash>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

#include "templates/template_catalogue.h"
#include "templates/template_png_check.h"

namespace quillet {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kPackJson = "pack.json";
// A pack holds at most every template once and its pack.json; a member is
// at most a 1280x720 picture stored without compression, the whole at most
// 32 MiB however the archive declares its sizes (a bomb lies about them).
constexpr zip_int64_t kMaxMembers = 512;
constexpr std::uint64_t kMaxPngBytes = 1280 * 720 * 4 + 64 * 1024;
constexpr std::uint64_t kMaxJsonBytes = 1024 * 1024;
constexpr std::uint64_t kMaxTotalBytes = 32ull * 1024 * 1024;

// File-type bits of a Unix mode as archivers store them in the upper half of
// the external attributes.
constexpr std::uint32_t kTypeMask = 0170000;
constexpr std::uint32_t kRegular = 0100000;
constexpr std::uint32_t kDirectory = 0040000;

std::string sha256_hex(const std::string& bytes) {
  return QCryptographicHash::hash(
             QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size())),
             QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

bool read_file(const fs::path& path, std::string& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

struct ZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ZipDiscard>;

std::uint32_t unix_mode(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
    return 0;
  if (system != ZIP_OPSYS_UNIX && system != ZIP_OPSYS_OS_X)
    return 0;
  return attributes >> 16;
}

// A member's bytes, read to at most `limit`: false when it holds more (its
// declared size may lie) or cannot be read.
bool read_member(zip_t* archive, zip_uint64_t index, std::uint64_t limit, std::string& bytes,
                 std::string& error) {
  zip_file_t* file = zip_fopen_index(archive, index, 0);
  if (file == nullptr) {
    error = zip_error_strerror(zip_get_error(archive));
    return false;
  }
  bytes.clear();
  char buffer[64 * 1024];
  bool ok = true;
  while (true) {
    const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
    if (got < 0) {
      error = zip_error_strerror(zip_file_get_error(file));
      ok = false;
      break;
    }
    if (got == 0)
      break;
    if (bytes.size() + static_cast<std::uint64_t>(got) > limit) {
      error = "解压后超过 " + std::to_string(limit) + " 字节";
      ok = false;
      break;
    }
    bytes.append(buffer, static_cast<size_t>(got));
  }
  zip_fclose(file);
  return ok;
}

// Every member read and checked; nothing is written here.
struct CheckedPack {
  PackInfo info;
  std::map<std::string, std::string> pngs;  // entry -> bytes
};

PackResult refused(const std::string& line) {
  PackResult result;
  result.error = line;
  return result;
}

// pack.json's fields; an error text when it is not one.
std::string read_pack_json(const std::string& text, PackInfo& info) {
  const json parsed = json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object())
    return "pack.json 不是有效的 JSON 对象";
  try {
    info.name = parsed.value("name", std::string());
    info.note = parsed.value("note", std::string());
    info.screen_width = parsed.value("screen_width", 0);
    info.screen_height = parsed.value("screen_height", 0);
    if (!parsed.contains("entries") || !parsed.at("entries").is_array())
      return "pack.json 缺少模板列表 entries";
    for (const auto& item : parsed.at("entries"))
      info.entries.push_back(
          {item.at("entry").get<std::string>(), item.at("sha256").get<std::string>()});
  } catch (const json::exception&) {
    return "pack.json 的字段类型不正确";
  }
  if (info.screen_width != 1280 || info.screen_height != 720) {
    return "模板包的屏幕尺寸为 " + std::to_string(info.screen_width) + "×" +
           std::to_string(info.screen_height) + "，只接受 1280×720";
  }
  return {};
}

// Opens, reads and checks every member; `result.error` holds the first
// refusal.
std::optional<CheckedPack> check_pack(const std::string& zip_path,
                                      const std::function<bool(const std::string&)>& known,
                                      PackResult& result) {
  int code = 0;
  Archive archive(zip_open(zip_path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
  if (!archive) {
    zip_error_t failure;
    zip_error_init_with_code(&failure, code);
    result.error = "无法打开模板包 " + zip_path + ": " + zip_error_strerror(&failure);
    zip_error_fini(&failure);
    return std::nullopt;
  }
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count > kMaxMembers) {
    result.error = "模板包成员过多（" + std::to_string(count) + " 个，最多 " +
                   std::to_string(kMaxMembers) + " 个）";
    return std::nullopt;
  }
  CheckedPack pack;
  std::optional<std::string> pack_json;
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* raw_name = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
    const std::string name = raw_name ? raw_name : "";
    const std::uint32_t type = unix_mode(archive.get(), index) & kTypeMask;
    const bool directory = !name.empty() && name.back() == '/';
    if (type != 0 && type != kRegular && type != kDirectory) {
      result.error = "模板包包含链接或特殊文件，已拒绝: " + name;
      return std::nullopt;
    }
    if (directory || type == kDirectory) {
      // A folder only names where members lie; its path must stay inside.
      const std::string inside = directory ? name.substr(0, name.size() - 1) : name;
      if (!valid_template_entry(inside + "/x.png")) {
        result.error = "模板包成员路径非法，已拒绝: " + name;
        return std::nullopt;
      }
      continue;
    }
    if (name != kPackJson && !valid_template_entry(name)) {
      result.error = "模板包成员路径非法，已拒绝: " + name;
      return std::nullopt;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.get(), index, 0, &stat) == 0 &&
        (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
      result.error = "模板包成员已加密，已拒绝: " + name;
      return std::nullopt;
    }
    if (name != kPackJson && !known(name)) {
      result.error = "模板包包含未知模板（不在模板目录中），已拒绝: " + name;
      return std::nullopt;
    }
    if (name == kPackJson ? pack_json.has_value() : pack.pngs.count(name) != 0) {
      result.error = "模板包成员重复，已拒绝: " + name;
      return std::nullopt;
    }
    const std::uint64_t limit = name == kPackJson ? kMaxJsonBytes : kMaxPngBytes;
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > limit) {
      result.error = "模板包成员过大，已拒绝: " + name;
      return std::nullopt;
    }
    std::string bytes, error;
    if (!read_member(archive.get(), index, std::min(limit, kMaxTotalBytes - total), bytes, error)) {
      result.error = "模板包成员无法读取或过大，已拒绝: " + name + "（" + error + "）";
      return std::nullopt;
    }
    total += bytes.size();
    if (name == kPackJson) {
      pack_json = std::move(bytes);
      continue;
    }
    pack.pngs[name] = std::move(bytes);
  }
  // The pictures are looked at once every member is known to be in bounds.
  for (const auto& [entry, bytes] : pack.pngs) {
    const std::string problem = template_png_problem(bytes);
    if (!problem.empty()) {
      result.error = "模板包中的 " + entry + " 已拒绝: " + problem;
      return std::nullopt;
    }
  }
  if (!pack_json) {
    result.error = "模板包缺少 pack.json";
    return std::nullopt;
  }
  if (std::string problem = read_pack_json(*pack_json, pack.info); !problem.empty()) {
    result.error = problem;
    return std::nullopt;
  }
  // pack.json lists exactly the pictures, each with its digest.
  std::set<std::string> listed;
  for (const PackEntry& item : pack.info.entries) {
    auto png = pack.pngs.find(item.entry);
    if (png == pack.pngs.end()) {
      result.error = "pack.json 列出的模板不在包中: " + item.entry;
      return std::nullopt;
    }
    if (sha256_hex(png->second) != item.sha256) {
      result.error = "模板 " + item.entry + " 的 SHA-256 与 pack.json 不符";
      return std::nullopt;
    }
    listed.insert(item.entry);
  }
  for (const auto& [entry, bytes] : pack.pngs) {
    if (listed.count(entry) == 0) {
      result.error = "模板 " + entry + " 未列在 pack.json 中";
      return std::nullopt;
    }
  }
  if (pack.pngs.empty()) {
    result.error = "模板包中没有模板";
    return std::nullopt;
  }
  return pack;
}

void sort_out(const TemplateFolders* folders, const CheckedPack& pack, PackResult& result) {
  for (const auto& [entry, bytes] : pack.pngs) {
    if (folders && is_custom_template(*folders, entry))
      result.replaced.push_back(entry);
    else
      result.added.push_back(entry);
  }
}

}  // namespace

PackResult export_template_pack(const TemplateFolders& folders, const std::string& zip_path,
                                const std::string& name, const std::string& note) {
  PackResult result;
  std::vector<std::string> entries;
  for (const std::string& entry : custom_templates(folders))
    (is_catalogued(entry) ? entries : result.skipped).push_back(entry);
  if (entries.empty()) {
    result.error = "没有可导出的自定义模板";
    return result;
  }
  result.info.name = name;
  result.info.note = note;
  std::vector<std::unique_ptr<std::string>> buffers;  // alive until zip_close
  json listed = json::array();
  for (const std::string& entry : entries) {
    auto bytes = std::make_unique<std::string>();
    if (!read_file(fs::u8path(folders.user) / fs::u8path(entry), *bytes))
      return refused("无法读取自定义模板 " + entry);
    const std::string problem = template_png_problem(*bytes);
    if (!problem.empty())
      return refused("自定义模板 " + entry + " 无法导出: " + problem);
    const std::string digest = sha256_hex(*bytes);
    result.info.entries.push_back({entry, digest});
    listed.push_back({{"entry", entry}, {"sha256", digest}});
    buffers.push_back(std::move(bytes));
  }
  const json manifest = {{"name", name},
                         {"note", note},
                         {"screen_width", result.info.screen_width},
                         {"screen_height", result.info.screen_height},
                         {"entries", listed}};
  buffers.push_back(std::make_unique<std::string>(manifest.dump(2) + "\n"));

  int code = 0;
  zip_t* zip = zip_open(zip_path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!zip) {
    zip_error_t failure;
    zip_error_init_with_code(&failure, code);
    result.error = "无法创建模板包 " + zip_path + ": " + zip_error_strerror(&failure);
    zip_error_fini(&failure);
    return result;
  }
  Archive archive(zip);
  for (size_t i = 0; i < buffers.size(); ++i) {
    const std::string member = i < entries.size() ? entries[i] : kPackJson;
    zip_source_t* source = zip_source_buffer(zip, buffers[i]->data(), buffers[i]->size(), 0);
    if (!source || zip_file_add(zip, member.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      if (source)
        zip_source_free(source);
      return refused("无法写入模板包 " + zip_path + ": " + zip_strerror(zip));
    }
  }
  // zip_close writes a temporary file beside the target and renames it.
  if (zip_close(zip) != 0)
    return refused("无法写入模板包 " + zip_path + ": " + zip_strerror(zip));
  archive.release();
  result.added = entries;
  result.ok = true;
  return result;
}

namespace {

// What a pack holds, checked; against the user's folder when there is one.
PackResult inspected(const TemplateFolders* folders, const std::string& zip_path,
                     const std::function<bool(const std::string&)>& known) {
  PackResult result;
  auto pack = check_pack(zip_path, known, result);
  if (!pack)
    return result;
  result.info = pack->info;
  sort_out(folders, *pack, result);
  result.ok = true;
  return result;
}

}  // namespace

PackResult inspect_template_pack(const std::string& zip_path,
                                 const std::function<bool(const std::string&)>& known) {
  return inspected(nullptr, zip_path, known);
}

PackResult inspect_template_pack_for(const TemplateFolders& folders, const std::string& zip_path,
                                     const std::function<bool(const std::string&)>& known) {
  return inspected(&folders, zip_path, known);
}

PackResult import_template_pack(const TemplateFolders& folders, const std::string& zip_path,
                                const std::function<bool(const std::string&)>& known) {
  PackResult result;
  if (folders.user.empty())
    return refused("没有自定义模板目录");
  auto pack = check_pack(zip_path, known, result);
  if (!pack)
    return result;
  result.info = pack->info;
  sort_out(&folders, *pack, result);
  // Every member passed: one backup folder keeps all the user files replaced.
  const std::string backup = new_template_backup_folder(folders);
  for (const auto& [entry, bytes] : pack->pngs) {
    const TemplateWrite written = write_custom_template_bytes(folders, entry, bytes, backup);
    if (!written.ok) {
      result.error = written.error;
      return result;
    }
    if (!written.backup.empty())
      result.backup = written.backup;
  }
  result.ok = true;
  return result;
}

}  // namespace quillet
