#pragma once

#include <string>
#include <vector>

namespace quillet::updater {

// How file names compare: Windows file systems treat "Config.json" and
// "config.json" as one file, so names are matched without case there.
struct NameRules {
  bool ignore_case = false;
};

// The rules of the file system the updater runs on.
NameRules platform_name_rules();

// `name` as `rules` compare it: ASCII letters lower-cased when ignoring case.
std::string folded_name(std::string name, NameRules rules);

// True when `a` and `b` name the same entry (ASCII case folded when ignoring case).
bool same_name(const std::string& a, const std::string& b, NameRules rules);

// Top-level names of the user's data, kept across an update.
const std::vector<std::string>& preserve_names();

// True when `name` is one of `names` under `rules`.
bool name_in(const std::string& name, const std::vector<std::string>& names, NameRules rules);

}  // namespace quillet::updater
