#include "png_encode.h"

#include <stdexcept>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace quillet::sim {

std::string encode_screen_png(const cv::Mat& bgr) {
  cv::Mat bgra;
  cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
  // Level 6 is zlib's default (Z_DEFAULT_COMPRESSION); OpenCV's own default
  // is the fastest level, which no device uses.
  const std::vector<int> options{cv::IMWRITE_PNG_COMPRESSION, 6, cv::IMWRITE_PNG_STRATEGY,
                                 cv::IMWRITE_PNG_STRATEGY_DEFAULT};
  std::vector<unsigned char> png;
  if (!cv::imencode(".png", bgra, png, options))
    throw std::runtime_error("PNG encoding failed");
  return std::string(png.begin(), png.end());
}

}  // namespace quillet::sim
