#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillet::updater {

// An archive member's name split into the components of a path below the
// extraction directory.
struct MemberPath {
  std::vector<std::string> components;
  bool is_directory = false;  // the name ends in a separator
};

// Checks a member's name one component at a time, "/" and "\" both being
// separators. Refused: an empty name, a leading separator (absolute), any ":"
// (a drive, or a Windows alternate data stream), a ".." component, a component
// of dots and blanks that Windows would shorten to "..", control characters,
// a component Windows takes for a device ("CON", "nul.txt", "COM1"-"COM9",
// "LPT1"-"LPT9", any case, any extension), and one shaped like a short-name
// alias ("CONFIG~1.JSO"), which could reach another file than its own.
// "." and empty components are dropped; a folder name of nothing else ("./")
// is the destination itself, with no components. Nothing when refused.
std::optional<MemberPath> checked_member_path(const std::string& name);

}  // namespace quillet::updater
