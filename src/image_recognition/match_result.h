#pragma once

#include <opencv2/core.hpp>

namespace quillet {

// One template match, in the coordinates of the searched image.
struct MatchResult {
  bool found = true;
  cv::Point top_left;
  cv::Point bottom_right;  // one past the last covered pixel
  cv::Point center;        // top-left plus half the template size, rounded down
  double confidence = 0.0;

  static MatchResult at(cv::Point top_left, cv::Size template_size, double confidence) {
    MatchResult result;
    result.top_left = top_left;
    result.bottom_right = top_left + cv::Point(template_size.width, template_size.height);
    result.center = top_left + cv::Point(template_size.width / 2, template_size.height / 2);
    result.confidence = confidence;
    return result;
  }
};

}  // namespace quillet
