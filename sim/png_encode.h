#pragma once

#include <string>

#include <opencv2/core.hpp>

namespace quillet::sim {

// An 8-bit BGR screen as screencap writes it: an RGBA PNG, deflated at
// zlib's default level with libpng's adaptive row filters, as a device's
// encoder does, so a capture costs what a device's capture costs (the
// daemon, in real time).
std::string encode_screen_png(const cv::Mat& bgr);

// The same pixels as an RGBA PNG with every row unfiltered and stored
// without compression: a valid PNG that costs next to nothing to make, for
// the in-process device, whose virtual time does not pay for an encode.
std::string encode_screen_png_stored(const cv::Mat& bgr);

}  // namespace quillet::sim
