#pragma once

#include <string>

#include <opencv2/core.hpp>

namespace quillet::sim {

// How a number is drawn: seven-segment digits of `height` pixels, each
// `width` wide (0: 0.55 x height) with `gap` pixels between them (-1:
// height / 4). Every digit is one connected shape, apart from its
// neighbours, so a reader that counts digit-like parts finds one per digit.
struct DigitStyle {
  int height = 14;
  int width = 0;
  int gap = -1;
  cv::Scalar colour{255, 255, 255};  // BGR
};

// Draws the digits of `text` from `at` (top-left); other characters leave
// their cell empty. The width of the whole number is returned.
int draw_digits(cv::Mat& screen, const std::string& text, cv::Point at, const DigitStyle& style);

}  // namespace quillet::sim
