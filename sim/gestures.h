#pragma once

#include <string>

#include "scenario.h"

namespace quillet::sim {

// "left", "right", "up" or "down".
bool is_swipe_direction(const std::string& direction);

// True when a swipe from (x1, y1) to (x2, y2) begins inside the region's
// rectangle, travels mostly in its direction and covers its distance.
bool swipe_matches(const SwipeRegion& region, double x1, double y1, double x2, double y2);

}  // namespace quillet::sim
