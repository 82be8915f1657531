#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "image_recognition/match_result.h"
#include "platform/template_matcher.h"

namespace quillet {

// Raised when a template does not fit inside the searched image; callers that
// search fixed crops rely on it ending their run.
class TemplateTooLarge : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Finds PNG templates of one template directory in frames, by normalised
// cross-correlation on grey values.
class ImageRecognizer {
 public:
  explicit ImageRecognizer(const std::string& template_dir = "assets/templates",
                           std::shared_ptr<TemplateMatcher> matcher = TemplateMatcher::opencv());

  // The template as a 3-channel BGR frame, or nothing ("加载模板失败: ..." printed).
  std::optional<cv::Mat> load_template(const std::string& template_name) const;

  std::optional<MatchResult> match_template(const std::optional<cv::Mat>& image,
                                            const std::optional<cv::Mat>& templ,
                                            double threshold = 0.8) const;

  std::optional<MatchResult> recognize(const std::optional<cv::Mat>& image,
                                       const std::string& template_name,
                                       double threshold = 0.8) const;

  // Every position at or above the threshold, best first (stable), without
  // suppression of neighbours.
  std::vector<MatchResult> recognize_all(const std::optional<cv::Mat>& image,
                                         const std::string& template_name,
                                         double threshold = 0.8) const;

  const std::string& template_dir() const { return template_dir_; }

 private:
  std::string template_dir_;
  std::shared_ptr<TemplateMatcher> matcher_;
};

}  // namespace quillet
