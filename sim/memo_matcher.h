#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

#include "platform/template_matcher.h"

namespace quillet::sim {

// Remembers the best score of every (screen, template) pair it has matched.
// The simulated device shows identical pixels for as long as a scene lasts,
// so a long simulated wait costs one real correlation per scene and template.
// Results are the same as the plain matcher's: the first of each pair is
// computed by it.
class MemoMatcher : public TemplateMatcher {
 public:
  BestScore best(const cv::Mat& image_grey, const cv::Mat& templ_grey) override;
  size_t hits() const { return hits_; }

 private:
  std::mutex mutex_;
  std::map<std::pair<uint64_t, uint64_t>, BestScore> memo_;
  size_t hits_ = 0;
};

// A 64-bit fingerprint of an image's size, type and pixels.
uint64_t image_fingerprint(const cv::Mat& image);

}  // namespace quillet::sim
