#pragma once

#include <opencv2/core.hpp>

namespace quillet {

// Fixed points of the game's 1280×720 screen that several scripts tap.
// The window's back corner, tapped when no close icon is seen.
inline const cv::Point kBackCorner{1240, 35};

}  // namespace quillet
