#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace quillet {

// One template a script searches: its name below assets/templates, the
// score it must reach, where on the screen it is looked for and a size the
// script depends on. Kinds list these so the catalogue is made from the code.
struct TemplateUse {
  std::string entry;  // "jjc/jjc_ready.png"
  double threshold = 0.8;
  std::optional<cv::Rect> region;  // where it is searched, when not the whole screen
  // A size the script requires: the template must fit within it (the
  // first-turn strip's 50x270, which the search is cut to).
  std::optional<cv::Size> required_size;
};

using TemplateUses = std::vector<TemplateUse>;

// Appends `more` to `uses`.
inline void append_uses(TemplateUses& uses, const TemplateUses& more) {
  uses.insert(uses.end(), more.begin(), more.end());
}

// The names of one folder below assets/templates ("jjc"), each searched at
// `threshold` (in `region` when given).
TemplateUses uses_in(const std::string& dir, const std::vector<std::string>& names,
                     double threshold, std::optional<cv::Rect> region = std::nullopt);

// The PNG names of a shipped folder ("organization/yabiao/good_level") that
// `wanted` accepts, sorted: for the scripts that search whatever a folder holds.
std::vector<std::string> shipped_template_names(
    const std::string& dir, const std::function<bool(const std::string&)>& wanted);

}  // namespace quillet
