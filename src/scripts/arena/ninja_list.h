#pragma once

#include <map>
#include <string>

namespace quillet {

struct NinjaEntry {
  std::string id;    // "rzwyID" in its text form
  std::string name;  // "rzmc", empty when the entry has none
};

// Reads a ninja list file ({"list": [{"rzwyID", "rzmc"}]}). A missing file
// gives an empty map silently; an unreadable or broken one, or an entry
// without "rzwyID", gives an empty map and prints "加载忍者信息失败: {error}".
std::map<std::string, NinjaEntry> load_ninja_list(const std::string& path);

// "ninjia_1001.png" -> "1001".
std::string ninja_id_from_file(const std::string& file_name);

}  // namespace quillet
