#include "platform/template_matcher.h"

#include <opencv2/imgproc.hpp>

namespace quillet {

cv::Mat TemplateMatcher::score_map(const cv::Mat& image_grey, const cv::Mat& templ_grey) {
  cv::Mat scores;
  cv::matchTemplate(image_grey, templ_grey, scores, cv::TM_CCOEFF_NORMED);
  return scores;
}

BestScore TemplateMatcher::best(const cv::Mat& image_grey, const cv::Mat& templ_grey) {
  BestScore best;
  cv::minMaxLoc(score_map(image_grey, templ_grey), nullptr, &best.score, nullptr, &best.where);
  return best;
}

std::shared_ptr<TemplateMatcher> TemplateMatcher::opencv() {
  static const auto shared = std::make_shared<TemplateMatcher>();
  return shared;
}

}  // namespace quillet
