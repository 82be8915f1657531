#include "sprite_path.h"

#include <numeric>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "json_numbers.h"

namespace quillet::sim {

SpritePath read_sprite_path(const nlohmann::json& sprite) {
  SpritePath path;
  auto found = sprite.find("path");
  if (found == sprite.end())
    return path;
  if (!found->is_array() || found->empty())
    throw std::runtime_error("path must be a non-empty list of [dx, dy]");
  for (const auto& step : *found) {
    if (!step.is_array() || step.size() != 2 || !step[0].is_number_integer() ||
        !step[1].is_number_integer())
      throw std::runtime_error("path steps must be [dx, dy] in whole pixels");
    path.emplace_back(whole<int>(step[0]), whole<int>(step[1]));
  }
  return path;
}

cv::Point path_offset(const SpritePath& path, int variant) {
  if (path.empty())
    return {0, 0};
  return path[static_cast<size_t>(variant) % path.size()];
}

int path_variants(int count, const std::vector<const SpritePath*>& paths) {
  for (const SpritePath* path : paths) {
    if (!path->empty())
      count = std::lcm(count, static_cast<int>(path->size()));
  }
  return count;
}

bool path_hit(const SpritePath& path, int x0, int y0, cv::Size extent, double x, double y) {
  const SpritePath still{{0, 0}};
  for (const cv::Point& step : path.empty() ? still : path) {
    const double left = x0 + step.x, top = y0 + step.y;
    if (x >= left && y >= top && x < left + extent.width && y < top + extent.height)
      return true;
  }
  return false;
}

}  // namespace quillet::sim
