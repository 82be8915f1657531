#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

namespace quillet::testing {

inline std::string encode_png(const cv::Mat& bgr_or_bgra) {
  std::vector<unsigned char> bytes;
  cv::imencode(".png", bgr_or_bgra, bytes);
  return std::string(bytes.begin(), bytes.end());
}

// A textured BGRA image, deterministic for a seed.
inline cv::Mat noise_image(int width, int height, int channels, unsigned seed) {
  cv::Mat image(height, width, CV_8UC(channels));
  cv::RNG rng(seed);
  rng.fill(image, cv::RNG::UNIFORM, 0, 256);
  return image;
}

}  // namespace quillet::testing
