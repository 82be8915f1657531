#include "scripts/common/template_use.h"

#include <algorithm>
#include <filesystem>

#include "utils/resource_path.h"

namespace quillet {

namespace fs = std::filesystem;

TemplateUses uses_in(const std::string& dir, const std::vector<std::string>& names,
                     double threshold, std::optional<cv::Rect> region) {
  TemplateUses uses;
  uses.reserve(names.size());
  for (const std::string& name : names)
    uses.push_back({dir + "/" + name, threshold, region, std::nullopt});
  return uses;
}

std::vector<std::string> shipped_template_names(
    const std::string& dir, const std::function<bool(const std::string&)>& wanted) {
  std::vector<std::string> names;
  std::error_code error;
  const fs::path folder = fs::u8path(get_resource_path("assets/templates/" + dir));
  for (const auto& item : fs::directory_iterator(folder, error)) {
    const std::string name = item.path().filename().u8string();
    if (item.path().extension() == ".png" && wanted(name))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quillet
