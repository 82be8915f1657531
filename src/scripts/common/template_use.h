#pragma once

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
  std::optional<cv::Rect> region;         // where it is searched, when not the whole screen
  std::optional<cv::Size> required_size;  // a size the script requires (first-turn strip 50x270)
};

using TemplateUses = std::vector<TemplateUse>;

// Appends `more` to `uses`.
inline void append_uses(TemplateUses& uses, const TemplateUses& more) {
  uses.insert(uses.end(), more.begin(), more.end());
}

}  // namespace quillet
