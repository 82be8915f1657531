#pragma once

#include <memory>

#include <opencv2/core.hpp>

namespace quillet {

// The best score of a template over an image and where it lies.
struct BestScore {
  double score = 0.0;
  cv::Point where;
};

struct MatcherWorkspace;

// The grey form of one frame, ready to be searched for several templates:
// its grey image and the integral sums that normalisation needs are made once
// (the sums on the first search) instead of once per template. The memory
// comes from a pool the calling thread keeps, so a poll allocates nothing
// that the previous one did not leave behind. Use it on the thread that made
// it; the grey image is not to be written.
class GreyFrame {
 public:
  // From a BGR frame (COLOR_BGR2GRAY, as every search does).
  explicit GreyFrame(const cv::Mat& bgr_frame);
  ~GreyFrame();
  GreyFrame(const GreyFrame&) = delete;
  GreyFrame& operator=(const GreyFrame&) = delete;

  const cv::Mat& grey() const;

 private:
  MatcherWorkspace* workspace_;
};

// The correlation step of template matching (TM_CCOEFF_NORMED on grey
// images). Tests of long simulated runs swap in a memoising one, since the
// simulated device shows the same pixels again and again.
//
// The plain matcher gives, bit for bit, what cv::matchTemplate gives: the
// same cross-correlation (OpenCV's own, through TM_CCORR) and the same
// normalisation arithmetic over the same integral images, but with the
// integral images and the score map kept in the thread's working memory, and
// the sums of a GreyFrame's image shared by all its searches.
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
