#pragma once

#include <string>

#include <opencv2/core.hpp>

namespace quillet::sim {

// An 8-bit BGR screen as screencap writes it: an RGBA PNG, here with every
// row unfiltered and stored without compression. The bytes are a valid PNG
// of the same pixels; the encoder spends no time choosing row filters or
// deflating, which is most of what a general PNG writer costs at level 0.
std::string encode_screen_png(const cv::Mat& bgr);

}  // namespace quillet::sim
