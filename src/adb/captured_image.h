#pragma once

#include <opencv2/core.hpp>

namespace quillet {

// A decoded screen capture: 8-bit pixels in RGB order, with a fourth (alpha)
// channel when the PNG had one. Turn it into a BGR frame with pil_to_cv2.
struct CapturedImage {
  cv::Mat pixels;

  int width() const { return pixels.cols; }
  int height() const { return pixels.rows; }
  bool has_alpha() const { return pixels.channels() == 4; }
};

}  // namespace quillet
