#pragma once

#include <vector>

namespace quillet {

// Something to visit on the dreamland's map: its centre in screen pixels.
struct DreamlandTarget {
  enum class Kind { kEnemy, kCamp };
  int x = 0;
  int y = 0;
  Kind kind = Kind::kEnemy;
};

// The targets of one floor in the order they are visited: left to right,
// equal x in the order they were found.
struct FloorPlan {
  std::vector<DreamlandTarget> camps;
  std::vector<DreamlandTarget> enemies;
};

// Closer than this on both axes to a target already listed, a match is the
// same target again (of either kind).
constexpr int kSameTargetSpan = 20;

// Whether (x, y) is within the span of any listed target on both axes.
bool is_known_target(const std::vector<DreamlandTarget>& targets, int x, int y);

// Adds the match at (x, y) unless it is a known target; true when added.
bool add_target(std::vector<DreamlandTarget>& targets, int x, int y, DreamlandTarget::Kind kind);

FloorPlan plan_floor(std::vector<DreamlandTarget> targets);

}  // namespace quillet
