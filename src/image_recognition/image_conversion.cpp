#include "image_recognition/image_conversion.h"

#include <opencv2/imgproc.hpp>

namespace quillet {

std::optional<cv::Mat> pil_to_cv2(const std::optional<CapturedImage>& image) {
  if (!image || image->pixels.empty())
    return std::nullopt;
  cv::Mat frame;
  const cv::Mat& pixels = image->pixels;
  if (pixels.channels() == 4) {
    cv::cvtColor(pixels, frame, cv::COLOR_RGBA2BGR);
  } else if (pixels.channels() == 3) {
    cv::cvtColor(pixels, frame, cv::COLOR_RGB2BGR);
  } else {
    cv::cvtColor(pixels, frame, cv::COLOR_GRAY2BGR);
  }
  return frame;
}

std::optional<CapturedImage> cv2_to_pil(const std::optional<cv::Mat>& frame) {
  if (!frame || frame->empty())
    return std::nullopt;
  CapturedImage image;
  cv::cvtColor(*frame, image.pixels, cv::COLOR_BGR2RGB);
  return image;
}

}  // namespace quillet
