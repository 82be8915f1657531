#pragma once

#include <optional>
#include <string>

#include <opencv2/core.hpp>

#include "adb/captured_image.h"

namespace quillet {

// What `screencap` without "-p" writes: a little-endian header of width,
// height and pixel format (newer devices add a fourth word, the colour space),
// then the rows of RGBA pixels with no padding. Only RGBA_8888 (format 1) is
// taken: any other layout would need a conversion that a device's PNG of the
// same screen does not go through, so its pixels could differ.
inline constexpr uint32_t kRawFormatRgba8888 = 1;

// The raw capture as a captured image (RGBA). Gives nothing and sets `error`
// when the header is cut short, names another format, declares a screen
// beyond the capture size rule, or when the length disagrees with it.
std::optional<CapturedImage> decode_raw_capture(const std::string& bytes, std::string& error);

// The same pixels as an 8-bit BGR frame, in memory the calling thread reuses
// once the caller has let go of the previous one.
std::optional<cv::Mat> decode_raw_capture_frame(const std::string& bytes, std::string& error);

}  // namespace quillet
