#include "ui/main_window/selection_sources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/print_sink.h"
#include "utils/bounded_json.h"

namespace quillet::ui {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

json read_json(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    throw std::runtime_error("无法读取 " + path.u8string());
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return parse_bounded_json(text);
}

// "{name} - {description}" for every named script of a script file.
std::vector<ListEntry> named_scripts(const json& document) {
  std::vector<ListEntry> entries;
  for (const json& script : document.at("scripts")) {
    const std::string name = script.value("name", "");
    if (name.empty())
      continue;
    const std::string description = script.value("description", "");
    entries.push_back(
        {QString::fromStdString(name + " - " + description), QString::fromStdString(name)});
  }
  return entries;
}

}  // namespace

void load_ninja_entries(const std::string& directory, std::vector<ListEntry>& out) {
  const fs::path folder = fs::u8path(directory);
  std::error_code missing;
  if (!fs::is_directory(folder, missing)) {
    print("忍者模板目录不存在: " + directory);
    return;
  }
  const size_t before = out.size();
  try {
    std::map<std::string, std::string> names;
    const fs::path table = folder / "NinjiaID.json";
    if (fs::exists(table)) {
      const json document = read_json(table);
      for (const json& ninja : document.at("list")) {
        const json& id = ninja.at("rzwyID");
        names[id.is_string() ? id.get<std::string>() : id.dump()] = ninja.value("rzmc", "");
      }
    }
    std::vector<std::string> files;
    for (const auto& item : fs::directory_iterator(folder)) {
      const std::string file = item.path().filename().u8string();
      if (file.size() > 11 && file.rfind("ninjia_", 0) == 0 &&
          file.compare(file.size() - 4, 4, ".png") == 0) {
        files.push_back(file);
      }
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
      const std::string id = file.substr(7, file.size() - 11);
      auto found = names.find(id);
      const std::string name = found != names.end() ? found->second : "忍者" + id;
      out.push_back({QString::fromStdString(name + " (" + id + ")"), QString::fromStdString(file)});
    }
    print("已加载 " + std::to_string(out.size() - before) + " 个忍者");
  } catch (const std::exception& failure) {
    print(std::string("加载忍者列表失败: ") + failure.what());
  }
}

void load_coordinate_script_entries(const std::string& file, std::vector<ListEntry>& out) {
  if (!fs::exists(fs::u8path(file))) {
    print("坐标脚本文件不存在: " + file);
    return;
  }
  try {
    const auto entries = named_scripts(read_json(fs::u8path(file)));
    out.insert(out.end(), entries.begin(), entries.end());
    print("已加载 " + std::to_string(entries.size()) + " 个坐标脚本");
  } catch (const std::exception& failure) {
    print(std::string("加载坐标脚本列表失败: ") + failure.what());
  }
}

std::optional<std::vector<ListEntry>> load_beg_template_entries(const std::string& file) {
  if (!fs::exists(fs::u8path(file))) {
    print("求饶模板文件不存在: " + file);
    return std::nullopt;
  }
  try {
    auto entries = named_scripts(read_json(fs::u8path(file)));
    print("已加载 " + std::to_string(entries.size()) + " 个求饶模板");
    return entries;
  } catch (const std::exception& failure) {
    print(std::string("加载求饶模板失败: ") + failure.what());
    return std::nullopt;
  }
}

}  // namespace quillet::ui
