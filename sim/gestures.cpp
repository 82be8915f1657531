// Swipes and typed text as the simulated game answers them: a swipe region or
// a text target of the current scene may move it elsewhere.
#include "gestures.h"

#include <cmath>

#include "sim_device.h"

namespace quillet::sim {

bool is_swipe_direction(const std::string& direction) {
  return direction == "left" || direction == "right" || direction == "up" || direction == "down";
}

bool swipe_matches(const SwipeRegion& region, double x1, double y1, double x2, double y2) {
  if (!region.from.contains(x1, y1))
    return false;
  const double dx = x2 - x1, dy = y2 - y1;
  const bool horizontal = region.direction == "left" || region.direction == "right";
  // Distance along the direction (positive when moving that way) and across it.
  const double along = region.direction == "left"    ? -dx
                       : region.direction == "right" ? dx
                       : region.direction == "up"    ? -dy
                                                     : dy;
  const double across = std::abs(horizontal ? dy : dx);
  return along >= region.distance && along > 0 && along >= across;
}

void SimDevice::swipe_locked(double x1, double y1, double x2, double y2) {
  for (const auto& region : scene_locked().swipes) {
    if ((region.when && !region.when->holds(scenario_.counters)) ||
        !swipe_matches(region, x1, y1, x2, y2)) {
      continue;
    }
    const Target target = region.target;
    apply_locked(region.add);
    if (!target.empty())
      enter_locked(target, now_locked());
    return;
  }
}

void SimDevice::text_locked(const std::string& text) {
  for (const auto& entry : scene_locked().texts) {
    if (entry.text != text)
      continue;
    const Target target = entry.target;
    apply_locked(entry.add);
    if (!target.empty())
      enter_locked(target, now_locked());
    return;
  }
}

}  // namespace quillet::sim
