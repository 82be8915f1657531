#pragma once

#include <optional>
#include <string>

#include <opencv2/core.hpp>

namespace quillet {

// A device inside this process that can give the pixels of a capture it just
// made, so the capture's PNG need not be decoded again. The simulated device
// of the scenario tests has one; a real device has none. What it hands over
// is exactly what decoding those bytes gives, or nothing.
class FrameHandOver {
 public:
  virtual ~FrameHandOver() = default;
  // The 8-bit BGR frame that `png` decodes to, when `png` is a capture this
  // device made; the frame is the caller's to keep and to write.
  virtual std::optional<cv::Mat> frame_for(const std::string& png) = 0;
};

}  // namespace quillet
