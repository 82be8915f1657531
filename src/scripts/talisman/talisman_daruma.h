#pragma once

#include <opencv2/core.hpp>

namespace quillet::talisman {

// The mean grey of the draw page's rightmost and leftmost daruma.
struct DarumaBrightness {
  double right = 0;
  double left = 0;
};

// Both means on a BGR frame (grey by the ITU-R 601-2 luma weights). Throws
// std::out_of_range when a box does not fit the frame.
DarumaBrightness daruma_brightness(const cv::Mat& frame);

// The rightmost daruma is lit when it is brighter than 95 and brighter than
// the leftmost by more than 5.
inline bool daruma_lit(const DarumaBrightness& b) {
  return b.right > 95 && b.right - b.left > 5;
}

}  // namespace quillet::talisman
