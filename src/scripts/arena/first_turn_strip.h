#pragma once

#include <opencv2/core.hpp>

namespace quillet {

// Where the first-move and second-move markers show at battle start, and
// their templates (in the arena's folder, at the arena's threshold 0.7).
inline const cv::Rect kFirstTurnStrip{510, 300, 50, 270};
inline constexpr const char* kFirstTurnTemplate = "jjc_first.png";
inline constexpr const char* kSecondTurnTemplate = "jjc_sec.png";

// True when the strip lies inside a frame of that size.
inline bool first_turn_strip_fits(const cv::Mat& frame) {
  return kFirstTurnStrip.x + kFirstTurnStrip.width <= frame.cols &&
         kFirstTurnStrip.y + kFirstTurnStrip.height <= frame.rows;
}

}  // namespace quillet
