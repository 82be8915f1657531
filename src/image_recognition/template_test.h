#pragma once

#include <optional>
#include <string>

#include <opencv2/core.hpp>

namespace quillet {

// One template tried on one frame, as the studio and `templates test` show it.
struct TemplateTest {
  bool found = false;  // best score >= threshold
  double score = 0;
  cv::Rect box;  // the best place, in frame coordinates
  double threshold = 0;
  // Another place at or above the threshold that does not overlap the best.
  std::optional<cv::Rect> rival;
  double rival_score = 0;
  std::string error;  // template missing / too large / bad file
};

// Searches `templ` in `frame` (both BGR), within `region` when given (the
// region is clipped to the frame).
TemplateTest test_template(const cv::Mat& frame, const cv::Mat& templ, double threshold,
                           std::optional<cv::Rect> region = std::nullopt);

}  // namespace quillet
