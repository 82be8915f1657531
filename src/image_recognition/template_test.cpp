#include "image_recognition/template_test.h"

#include <opencv2/imgproc.hpp>

#include "platform/template_matcher.h"

namespace quillet {

TemplateTest test_template(const cv::Mat& frame, const cv::Mat& templ, double threshold,
                           std::optional<cv::Rect> region) {
  TemplateTest test;
  test.threshold = threshold;
  if (frame.empty()) {
    test.error = "没有可用的截图";
    return test;
  }
  if (templ.empty()) {
    test.error = "模板为空";
    return test;
  }
  const cv::Rect whole(0, 0, frame.cols, frame.rows);
  const cv::Rect searched = region ? (*region & whole) : whole;
  if (templ.cols > searched.width || templ.rows > searched.height) {
    test.error = "模板尺寸 " + std::to_string(templ.cols) + "x" + std::to_string(templ.rows) +
                 " 大于搜索区域 " + std::to_string(searched.width) + "x" +
                 std::to_string(searched.height);
    return test;
  }
  cv::Mat frame_grey, templ_grey;
  cv::cvtColor(frame(searched), frame_grey, cv::COLOR_BGR2GRAY);
  cv::cvtColor(templ, templ_grey, templ.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
  cv::Mat scores = TemplateMatcher::opencv()->score_map(frame_grey, templ_grey).clone();
  double best = 0;
  cv::Point where;
  cv::minMaxLoc(scores, nullptr, &best, nullptr, &where);
  test.score = best;
  test.box = cv::Rect(where + searched.tl(), templ.size());
  test.found = best >= threshold;
  // Every position whose box would overlap the best one is left out; what is
  // left at or above the threshold is another place the template matches.
  const cv::Rect overlapping(where.x - templ.cols + 1, where.y - templ.rows + 1, 2 * templ.cols - 1,
                             2 * templ.rows - 1);
  scores(overlapping & cv::Rect(0, 0, scores.cols, scores.rows)).setTo(-2.0f);
  double second = 0;
  cv::Point second_where;
  cv::minMaxLoc(scores, nullptr, &second, nullptr, &second_where);
  if (second >= threshold) {
    test.rival = cv::Rect(second_where + searched.tl(), templ.size());
    test.rival_score = second;
  }
  return test;
}

}  // namespace quillet
