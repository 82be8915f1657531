#include "core/member_names.h"

namespace quillet::updater {

namespace {

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

// Windows drops trailing dots and blanks from a path component, so "a. " is
// "a" and ". ." or "..." could step out of a directory there.
bool acceptable_component(const std::string& component) {
  if (component == "..")
    return false;
  char last = component.back();
  return last != '.' && last != ' ';
}

}  // namespace

std::optional<MemberPath> checked_member_path(const std::string& name) {
  if (name.empty() || is_separator(name.front()))
    return std::nullopt;
  MemberPath path;
  std::string component;
  auto finish_component = [&]() {
    if (component.empty() || component == ".")
      return true;
    if (!acceptable_component(component))
      return false;
    path.components.push_back(component);
    return true;
  };
  for (char c : name) {
    if (c == ':' || static_cast<unsigned char>(c) < 0x20)
      return std::nullopt;
    if (is_separator(c)) {
      if (!finish_component())
        return std::nullopt;
      component.clear();
    } else {
      component += c;
    }
  }
  if (!finish_component())
    return std::nullopt;
  if (path.components.empty())
    return std::nullopt;
  path.is_directory = is_separator(name.back());
  return path;
}

}  // namespace quillet::updater
