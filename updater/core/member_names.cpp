#include "core/member_names.h"

#include "core/kept_names.h"

namespace quillet::updater {

namespace {

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

// Windows opens a device, not a file, for these names whatever follows the
// first dot ("nul.txt", "COM1.tar.gz"): writing one would reach the device.
bool is_device_name(const std::string& component) {
  std::string base = folded_name(component.substr(0, component.find('.')), NameRules{true});
  while (!base.empty() && base.back() == ' ')
    base.pop_back();
  static const char* const kDevices[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
  for (const char* device : kDevices)
    if (base == device)
      return true;
  if (base.size() >= 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0)) {
    const std::string number = base.substr(3);
    // COM1 to COM9, and the superscript digits Windows counts as the same.
    return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
  }
  return false;
}

// "CONFIG~1.JSO": the short name a volume with 8.3 names gives a long one.
// Written through it, a member reaches that file ("config.json"), whatever
// the rules for the long names say.
bool is_short_name_alias(const std::string& component) {
  for (size_t tilde = component.find('~'); tilde != std::string::npos;
       tilde = component.find('~', tilde + 1)) {
    size_t end = tilde + 1;
    while (end < component.size() && component[end] >= '0' && component[end] <= '9')
      ++end;
    if (end > tilde + 1 && (end == component.size() || component[end] == '.'))
      return true;
  }
  return false;
}

// Windows drops trailing dots and blanks from a path component, so "a. " is
// "a" and ". ." or "..." could step out of a directory there.
bool acceptable_component(const std::string& component) {
  if (component == ".." || is_device_name(component) || is_short_name_alias(component))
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
  path.is_directory = is_separator(name.back());
  // "./" names the destination itself, which a package may list as its
  // first folder; a file there could not be written.
  if (path.components.empty() && !path.is_directory)
    return std::nullopt;
  return path;
}

}  // namespace quillet::updater
