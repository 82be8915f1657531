#include "popups.h"

#include <algorithm>

namespace quillet::sim {

PopupSchedule::PopupSchedule(std::vector<Popup> popups) : popups_(std::move(popups)) {
  std::stable_sort(popups_.begin(), popups_.end(),
                   [](const Popup& a, const Popup& b) { return a.at < b.at; });
}

void SceneHistory::leave(const std::string& current, const std::string& next) {
  if (current.empty() || current == next)
    return;
  left_.push_back(current);
  if (left_.size() > kDepth)
    left_.erase(left_.begin());
}

std::string SceneHistory::back(const std::string& current) {
  if (left_.empty())
    return current;
  std::string previous = left_.back();
  left_.pop_back();
  return previous;
}

}  // namespace quillet::sim
