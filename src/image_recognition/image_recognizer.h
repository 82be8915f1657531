#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "image_recognition/match_result.h"
#include "platform/runtime.h"
#include "platform/template_matcher.h"

namespace quillet {

// Raised when a template does not fit inside the searched image; callers that
// search fixed crops rely on it ending their run.
class TemplateTooLarge : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class FrameSearch;

// Finds PNG templates of one template directory in frames, by normalised
// cross-correlation on grey values.
class ImageRecognizer {
 public:
  explicit ImageRecognizer(const std::string& template_dir = "assets/templates",
                           std::shared_ptr<TemplateMatcher> matcher = TemplateMatcher::opencv());
  // With the runtime's matcher, and its user template folder: a template the
  // user put there (same path below the folder as below "assets/templates")
  // is read instead of the shipped one. The run's first recognizer of a
  // directory prints how many of its templates are the user's.
  ImageRecognizer(const std::string& template_dir, const Runtime& runtime);

  // The template as a 3-channel BGR frame, or nothing ("加载模板失败: ..." printed).
  // The user's file when there is one, else the shipped one.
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

  // Several templates on one frame, in the order given, each exactly as
  // recognize() would find it; the frame's grey image and sums are made once.
  // The first name found and its match, or nothing when none is found.
  std::optional<std::pair<size_t, MatchResult>> recognize_first(
      const std::optional<cv::Mat>& image, const std::vector<std::string>& template_names,
      double threshold = 0.8) const;
  // Every name's match (or nothing), in the order given.
  std::vector<std::optional<MatchResult>> recognize_each(
      const std::optional<cv::Mat>& image, const std::vector<std::string>& template_names,
      double threshold = 0.8) const;

  const std::string& template_dir() const { return template_dir_; }
  // The file load_template reads for the name.
  std::string template_path(const std::string& template_name) const;

 private:
  friend class FrameSearch;
  std::string template_dir_;
  std::string user_dir_;  // the same directory in the user's folder; empty: none
  std::shared_ptr<TemplateMatcher> matcher_;
};

// One frame searched for one template after another by one recognizer: each
// search is exactly recognize() (the template read anew, the same failures
// in the same order), but the frame is turned grey and summed only once, on
// the first search. Keep it on one thread and for one poll; the frame must
// not change while it lives.
class FrameSearch {
 public:
  FrameSearch(const ImageRecognizer& recognizer, std::optional<cv::Mat> image);
  ~FrameSearch();
  FrameSearch(const FrameSearch&) = delete;
  FrameSearch& operator=(const FrameSearch&) = delete;

  std::optional<MatchResult> recognize(const std::string& template_name, double threshold = 0.8);
  std::optional<MatchResult> match_template(const std::optional<cv::Mat>& templ,
                                            double threshold = 0.8);

 private:
  const ImageRecognizer& recognizer_;
  std::optional<cv::Mat> image_;
  std::unique_ptr<GreyFrame> grey_;
};

}  // namespace quillet
