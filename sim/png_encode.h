#pragma once

#include <string>

#include <opencv2/core.hpp>

namespace quillet::sim {

// An 8-bit BGR screen as screencap writes it: an RGBA PNG, deflated at
// zlib's default level with libpng's adaptive row filters, as a device's
// encoder does, so a capture costs the device what a real one costs.
std::string encode_screen_png(const cv::Mat& bgr);

}  // namespace quillet::sim
