#include "scripts/dreamland/dreamland_targets.h"

#include <algorithm>
#include <cstdlib>

namespace quillet {

bool is_known_target(const std::vector<DreamlandTarget>& targets, int x, int y) {
  return std::any_of(targets.begin(), targets.end(), [&](const DreamlandTarget& t) {
    return std::abs(t.x - x) < kSameTargetSpan && std::abs(t.y - y) < kSameTargetSpan;
  });
}

bool add_target(std::vector<DreamlandTarget>& targets, int x, int y, DreamlandTarget::Kind kind) {
  if (is_known_target(targets, x, y))
    return false;
  targets.push_back({x, y, kind});
  return true;
}

FloorPlan plan_floor(std::vector<DreamlandTarget> targets) {
  std::stable_sort(targets.begin(), targets.end(),
                   [](const DreamlandTarget& a, const DreamlandTarget& b) { return a.x < b.x; });
  FloorPlan plan;
  for (const auto& target : targets) {
    (target.kind == DreamlandTarget::Kind::kCamp ? plan.camps : plan.enemies).push_back(target);
  }
  return plan;
}

}  // namespace quillet
