#include "core/kept_names.h"

namespace quillet::updater {

NameRules platform_name_rules() {
#ifdef _WIN32
  return NameRules{true};
#else
  return NameRules{false};
#endif
}

namespace {

char fold(char c, NameRules rules) {
  return rules.ignore_case && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string folded_name(std::string name, NameRules rules) {
  for (char& c : name)
    c = fold(c, rules);
  return name;
}

bool same_name(const std::string& a, const std::string& b, NameRules rules) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i], rules) != fold(b[i], rules))
      return false;
  return true;
}

const std::vector<std::string>& preserve_names() {
  // "user_templates": the user's own templates, which replace shipped ones
  // of the same name, and the backups of those the user replaced.
  static const std::vector<std::string> names = {
      "logs", "runs", "cache", "config.json", "user_templates", "user_templates_backup"};
  return names;
}

bool name_in(const std::string& name, const std::vector<std::string>& names, NameRules rules) {
  for (const std::string& candidate : names)
    if (same_name(name, candidate, rules))
      return true;
  return false;
}

}  // namespace quillet::updater
