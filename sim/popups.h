#pragma once

#include <limits>
#include <string>
#include <vector>

namespace quillet::sim {

// A scene that shows at a fixed time whatever the game is showing then, as
// a dialog the game raises on its own (stamina bought out, a notice).
struct Popup {
  double at = 0;       // seconds since the scenario started
  std::string target;  // scene, "@sequence", "?branch" or "<back"
};

// The popups still to come, earliest first.
class PopupSchedule {
 public:
  explicit PopupSchedule(std::vector<Popup> popups);

  // When the next one is due (seconds since start); infinity when none is left.
  double next_at() const {
    return next_ < popups_.size() ? popups_[next_].at : std::numeric_limits<double>::infinity();
  }
  // The next one's target, which is then taken off the schedule.
  std::string take() { return popups_[next_++].target; }

 private:
  std::vector<Popup> popups_;
  size_t next_ = 0;
};

// The target that goes back to the scene shown before the current one.
inline const char* const kBackTarget = "<back";

// Where "<back" leads: the scenes left, newest last, up to a bound.
class SceneHistory {
 public:
  static constexpr size_t kDepth = 64;

  // Notes the scene being left for `next` (a scene entered again is not a step).
  void leave(const std::string& current, const std::string& next);
  // The scene to go back to, taken off the history; `current` itself when
  // there is none.
  std::string back(const std::string& current);

 private:
  std::vector<std::string> left_;
};

}  // namespace quillet::sim
