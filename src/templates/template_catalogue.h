#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "scripts/common/template_use.h"

namespace quillet {

// One shipped template as the kinds use it.
struct CatalogueEntry {
  std::string entry;
  std::string group;               // the window's function group of its first kind
  std::vector<std::string> kinds;  // kind ids that use it
  double threshold = 0.8;          // the highest of its uses
  std::optional<cv::Rect> region;
  std::optional<cv::Size> required_size;
};

// Every template the kinds search, from script_kinds(), sorted by entry.
std::vector<CatalogueEntry> template_catalogue();
const CatalogueEntry* find_catalogued(const std::vector<CatalogueEntry>&, const std::string& entry);
bool is_catalogued(const std::string& entry);

// Where a template appears on the simulated game.
struct TemplateGuide {
  std::string scenario;  // the scenario file's path
  std::string scene;
  cv::Rect box;
  // The counters the scene is drawn with: the scenario's starting ones, and
  // for a sprite shown only under a condition, that condition met.
  std::map<std::string, int> counters = {};
};
// The first scene of the shipped scenarios (sim/scenarios, then
// tests/scenarios) that pastes the template as a sprite, and its box there.
// Defined in quillet_template_guide, which links the simulated device.
std::optional<TemplateGuide> find_template_guide(const std::string& entry);
// That scene rendered as the simulated device draws it (1280x720 BGR), the box marked.
std::optional<cv::Mat> render_template_guide(const TemplateGuide&, bool mark_box = true);

}  // namespace quillet
