#include "platform/template_matcher.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "platform/template_matcher_workspace.h"

namespace quillet {

namespace {

// Turns the raw cross-correlation in `scores` into TM_CCOEFF_NORMED scores,
// with the arithmetic of OpenCV's own normalisation for one channel, step by
// step in the same order, so that every score comes out bit for bit the same.
void normalise_ccoeff(const cv::Mat& sum, const cv::Mat& sqsum, const cv::Mat& templ,
                      cv::Mat& scores) {
  const double inv_area = 1. / (static_cast<double>(templ.rows) * templ.cols);
  cv::Scalar templ_mean, templ_sdv;
  cv::meanStdDev(templ, templ_mean, templ_sdv);
  double templ_norm = templ_sdv[0] * templ_sdv[0];
  if (templ_norm < DBL_EPSILON) {
    scores = cv::Scalar::all(1);  // a flat template matches everywhere
    return;
  }
  templ_norm = std::sqrt(templ_norm);
  templ_norm /= std::sqrt(inv_area);
  const double mean = templ_mean[0];

  const double* p0 = sum.ptr<double>();
  const double* p1 = p0 + templ.cols;
  const double* p2 = sum.ptr<double>(templ.rows);
  const double* p3 = p2 + templ.cols;
  const double* q0 = sqsum.ptr<double>();
  const double* q1 = q0 + templ.cols;
  const double* q2 = sqsum.ptr<double>(templ.rows);
  const double* q3 = q2 + templ.cols;
  const size_t sum_step = sum.step / sizeof(double);
  const size_t sq_step = sqsum.step / sizeof(double);

  for (int i = 0; i < scores.rows; ++i) {
    float* row = scores.ptr<float>(i);
    size_t idx = i * sum_step;
    size_t idx2 = i * sq_step;
    for (int j = 0; j < scores.cols; ++j, ++idx, ++idx2) {
      double num = row[j];
      double t = p0[idx] - p1[idx] - p2[idx] + p3[idx];
      double window_mean2 = t * t;
      num -= t * mean;
      window_mean2 *= inv_area;
      const double window_sum2 = q0[idx2] - q1[idx2] - q2[idx2] + q3[idx2];
      const double diff2 = std::max(window_sum2 - window_mean2, 0.);
      if (diff2 <= std::min(0.5, 10 * FLT_EPSILON * window_sum2))
        t = 0;  // a flat window: OpenCV's guard against rounding errors
      else
        t = std::sqrt(diff2) * templ_norm;
      if (std::fabs(num) < t)
        num /= t;
      else if (std::fabs(num) < t * 1.125)
        num = num > 0 ? 1 : -1;
      else
        num = 0;
      row[j] = static_cast<float>(num);
    }
  }
}

bool takes_shared_path(const cv::Mat& image, const cv::Mat& templ) {
  return image.type() == CV_8UC1 && templ.type() == CV_8UC1 && !templ.empty() &&
         templ.cols <= image.cols && templ.rows <= image.rows;
}

// The score map of `templ` over `image`, made in `workspace.scores`.
void compute_scores(MatcherWorkspace& workspace, const cv::Mat& image, const cv::Mat& templ) {
  reclaim(workspace.scores);
  if (!takes_shared_path(image, templ)) {
    cv::matchTemplate(image, templ, workspace.scores, cv::TM_CCOEFF_NORMED);
    return;
  }
  if (!workspace.sums_ready) {
    cv::integral(image, workspace.sum, workspace.sqsum, CV_64F);
    workspace.sums_ready = true;
  }
  cv::matchTemplate(image, templ, workspace.scores, cv::TM_CCORR);
  normalise_ccoeff(workspace.sum, workspace.sqsum, templ, workspace.scores);
}

// Runs `use` on the score map of `templ` over `image`, in the workspace of
// the GreyFrame that holds `image` or in a scratch one.
template <typename Use>
auto with_scores(const cv::Mat& image, const cv::Mat& templ, Use use) {
  if (MatcherWorkspace* prepared = workspace_holding(image)) {
    compute_scores(*prepared, image, templ);
    return use(prepared->scores);
  }
  MatcherWorkspace& scratch = acquire_workspace();
  struct Release {
    MatcherWorkspace& workspace;
    ~Release() { release_workspace(workspace); }
  } release{scratch};
  compute_scores(scratch, image, templ);
  return use(scratch.scores);
}

}  // namespace

cv::Mat TemplateMatcher::score_map(const cv::Mat& image_grey, const cv::Mat& templ_grey) {
  // The caller keeps the map it gets; the workspace then makes a new one.
  return with_scores(image_grey, templ_grey, [](cv::Mat& scores) { return scores; });
}

BestScore TemplateMatcher::best(const cv::Mat& image_grey, const cv::Mat& templ_grey) {
  return with_scores(image_grey, templ_grey, [](const cv::Mat& scores) {
    BestScore best;
    cv::minMaxLoc(scores, nullptr, &best.score, nullptr, &best.where);
    return best;
  });
}

std::shared_ptr<TemplateMatcher> TemplateMatcher::opencv() {
  static const auto shared = std::make_shared<TemplateMatcher>();
  return shared;
}

}  // namespace quillet
