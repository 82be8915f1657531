#pragma once

#include <optional>

#include <opencv2/core.hpp>

#include "adb/captured_image.h"

namespace quillet {

// Captured image (RGB or RGBA) to frame (8-bit BGR, alpha dropped).
// Nothing stays nothing.
std::optional<cv::Mat> pil_to_cv2(const std::optional<CapturedImage>& image);

// Frame (BGR) to captured-image form (RGB). Nothing stays nothing.
std::optional<CapturedImage> cv2_to_pil(const std::optional<cv::Mat>& frame);

}  // namespace quillet
