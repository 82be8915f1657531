#include "scripts/talisman/talisman_daruma.h"

#include <stdexcept>

#include <opencv2/imgproc.hpp>

namespace quillet::talisman {

namespace {

// Right and bottom exclusive, as cv::Rect takes them.
const cv::Rect kRightBox(900, 210, 300, 270);
const cv::Rect kLeftBox(100, 210, 300, 270);

}  // namespace

DarumaBrightness daruma_brightness(const cv::Mat& frame) {
  cv::Mat grey;
  cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
  // A cut-off frame would silently give a smaller box: out of bounds is an error.
  const cv::Rect whole(0, 0, grey.cols, grey.rows);
  if ((kRightBox & whole) != kRightBox || (kLeftBox & whole) != kLeftBox)
    throw std::out_of_range("达摩区域超出截图范围");
  return {cv::mean(grey(kRightBox))[0], cv::mean(grey(kLeftBox))[0]};
}

}  // namespace quillet::talisman
