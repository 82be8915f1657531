#include "core/find_exe.h"

#include <vector>

#include "core/tree_ops.h"

namespace quillet::updater {

namespace fs = std::filesystem;

namespace {

bool ends_with_exe(const std::string& name, NameRules rules) {
  return name.size() > 4 && same_name(name.substr(name.size() - 4), ".exe", rules);
}

}  // namespace

std::optional<fs::path> find_exe(const fs::path& install_dir, const std::string& preferred_name,
                                 NameRules rules) {
  std::error_code error;
  fs::path preferred = install_dir / fs::u8path(preferred_name);
  if (!preferred_name.empty() && fs::is_regular_file(preferred, error))
    return preferred;
  std::string listing_error;
  std::vector<fs::path> candidates;
  for (const fs::directory_entry& entry : sorted_entries(install_dir, &listing_error)) {
    std::string name = entry.path().filename().u8string();
    if (ends_with_exe(name, rules) && !same_name(name, "qltupdater.exe", NameRules{true}) &&
        entry.is_regular_file(error))
      candidates.push_back(entry.path());
  }
  if (candidates.size() != 1)
    return std::nullopt;
  return candidates.front();
}

}  // namespace quillet::updater
