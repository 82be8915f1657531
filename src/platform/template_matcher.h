#pragma once

#include <memory>

#include <opencv2/core.hpp>

namespace quillet {

// The best score of a template over an image and where it lies.
struct BestScore {
  double score = 0.0;
  cv::Point where;
};

// The correlation step of template matching (TM_CCOEFF_NORMED on grey
// images). Tests of long simulated runs swap in a memoising one, since the
// simulated device shows the same pixels again and again.
class TemplateMatcher {
 public:
  virtual ~TemplateMatcher() = default;
  // One score per position at which the template fits inside the image.
  virtual cv::Mat score_map(const cv::Mat& image_grey, const cv::Mat& templ_grey);
  // The highest score, first in row-major order among equals.
  virtual BestScore best(const cv::Mat& image_grey, const cv::Mat& templ_grey);

  // The plain OpenCV matcher, shared.
  static std::shared_ptr<TemplateMatcher> opencv();
};

}  // namespace quillet
