#include "scripts/arena/ninja_list.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/print_sink.h"
#include "utils/bounded_json.h"

namespace quillet {

std::map<std::string, NinjaEntry> load_ninja_list(const std::string& path) {
  std::error_code missing;
  if (!std::filesystem::exists(std::filesystem::u8path(path), missing))
    return {};
  try {
    std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
    if (!file)
      throw std::runtime_error("无法读取文件 " + path);
    std::stringstream text;
    text << file.rdbuf();
    const auto root = parse_bounded_json(text.str());
    std::map<std::string, NinjaEntry> ninjas;
    if (!root.is_object() || !root.contains("list"))
      return ninjas;
    for (const auto& entry : root["list"]) {
      if (!entry.is_object() || !entry.contains("rzwyID"))
        throw std::runtime_error("忍者条目缺少 rzwyID");
      const auto& raw = entry["rzwyID"];
      NinjaEntry ninja;
      ninja.id = raw.is_string() ? raw.get<std::string>() : raw.dump();
      if (entry.contains("rzmc") && entry["rzmc"].is_string())
        ninja.name = entry["rzmc"];
      ninjas[ninja.id] = ninja;
    }
    return ninjas;
  } catch (const std::exception& error) {
    print(std::string("加载忍者信息失败: ") + error.what());
    return {};
  }
}

std::string ninja_id_from_file(const std::string& file_name) {
  std::string id = file_name;
  if (id.rfind("ninjia_", 0) == 0)
    id = id.substr(7);
  if (id.size() >= 4 && id.compare(id.size() - 4, 4, ".png") == 0)
    id.resize(id.size() - 4);
  return id;
}

}  // namespace quillet
