#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace quillet::update {

// A version in the order the update check compares them: the core numbers,
// 1 for a release or 0 for a pre-release, and the pre-release identifiers as
// (0, number) or (1, lower-case text).
struct ParsedVersion {
  std::vector<unsigned long long> core;
  int release = 1;
  std::vector<std::pair<int, std::string>> identifiers;
};

// Surrounding blanks removed, then one leading "v" or "V".
std::string normalize_version(const std::string& value);

// The longest version text that is read at all: libstdc++'s regular
// expressions recurse per character and overflow the stack on long texts.
inline constexpr std::size_t kLongestVersion = 256;

// "v4.0-beta.261023" and the like; text of any other shape, or longer than
// kLongestVersion after normalizing, is the release "0".
ParsedVersion parse_version(const std::string& value);

// 1 when `left` is newer, 0 when equal, -1 when older.
int compare_versions(const std::string& left, const std::string& right);

bool is_newer(const std::string& candidate, const std::string& current);

}  // namespace quillet::update
