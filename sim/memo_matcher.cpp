#include "memo_matcher.h"

#include <cstring>

namespace quillet::sim {

uint64_t image_fingerprint(const cv::Mat& image) {
  // FNV-1a over 8-byte words, row by row (a crop need not be continuous).
  uint64_t hash = 1469598103934665603ull;
  auto mix = [&hash](uint64_t word) {
    hash ^= word;
    hash *= 1099511628211ull;
  };
  mix(static_cast<uint64_t>(image.cols) << 32 | static_cast<uint32_t>(image.rows));
  mix(static_cast<uint64_t>(image.type()));
  const size_t row_bytes = image.cols * image.elemSize();
  for (int y = 0; y < image.rows; ++y) {
    const unsigned char* row = image.ptr<unsigned char>(y);
    size_t i = 0;
    for (; i + 8 <= row_bytes; i += 8) {
      uint64_t word;
      std::memcpy(&word, row + i, 8);
      mix(word);
    }
    for (; i < row_bytes; ++i)
      mix(row[i]);
  }
  return hash;
}

BestScore MemoMatcher::best(const cv::Mat& image_grey, const cv::Mat& templ_grey) {
  const auto key = std::make_pair(image_fingerprint(image_grey), image_fingerprint(templ_grey));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = memo_.find(key);
    if (found != memo_.end()) {
      ++hits_;
      return found->second;
    }
  }
  const BestScore computed = TemplateMatcher::best(image_grey, templ_grey);
  std::lock_guard<std::mutex> lock(mutex_);
  if (memo_.size() > 200000)
    memo_.clear();
  memo_.emplace(key, computed);
  return computed;
}

}  // namespace quillet::sim
