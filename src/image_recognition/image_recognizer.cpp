#include "image_recognition/image_recognizer.h"

#include <algorithm>
#include <filesystem>

#include <opencv2/imgproc.hpp>

#include "image_recognition/template_loader.h"
#include "platform/print_sink.h"
#include "utils/resource_path.h"

namespace quillet {

ImageRecognizer::ImageRecognizer(const std::string& template_dir,
                                 std::shared_ptr<TemplateMatcher> matcher)
    : template_dir_(get_resource_path(template_dir)), matcher_(std::move(matcher)) {}

std::optional<cv::Mat> ImageRecognizer::load_template(const std::string& template_name) const {
  const std::string path =
      (std::filesystem::u8path(template_dir_) / std::filesystem::u8path(template_name)).u8string();
  std::string error;
  auto templ = read_template_file(path, error);
  if (!templ)
    print("加载模板失败: " + error);
  return templ;
}

namespace {

// Both images in grey, after the size check that matching needs.
std::pair<cv::Mat, cv::Mat> grey_pair(const cv::Mat& image, const cv::Mat& templ) {
  if (templ.cols > image.cols || templ.rows > image.rows) {
    throw TemplateTooLarge("模板尺寸 " + std::to_string(templ.cols) + "x" +
                           std::to_string(templ.rows) + " 大于图像尺寸 " +
                           std::to_string(image.cols) + "x" + std::to_string(image.rows));
  }
  cv::Mat image_grey, templ_grey;
  cv::cvtColor(image, image_grey, cv::COLOR_BGR2GRAY);
  cv::cvtColor(templ, templ_grey, cv::COLOR_BGR2GRAY);
  return {image_grey, templ_grey};
}

}  // namespace

std::optional<MatchResult> ImageRecognizer::match_template(const std::optional<cv::Mat>& image,
                                                           const std::optional<cv::Mat>& templ,
                                                           double threshold) const {
  if (!image || !templ || image->empty() || templ->empty())
    return std::nullopt;
  auto [image_grey, templ_grey] = grey_pair(*image, *templ);
  const BestScore best = matcher_->best(image_grey, templ_grey);
  if (!(best.score >= threshold))
    return std::nullopt;
  return MatchResult::at(best.where, templ->size(), best.score);
}

std::optional<MatchResult> ImageRecognizer::recognize(const std::optional<cv::Mat>& image,
                                                      const std::string& template_name,
                                                      double threshold) const {
  auto templ = load_template(template_name);
  return match_template(image, templ, threshold);
}

std::vector<MatchResult> ImageRecognizer::recognize_all(const std::optional<cv::Mat>& image,
                                                        const std::string& template_name,
                                                        double threshold) const {
  auto templ = load_template(template_name);
  if (!templ || !image || image->empty())
    return {};
  auto [image_grey, templ_grey] = grey_pair(*image, *templ);
  const cv::Mat scores = matcher_->score_map(image_grey, templ_grey);
  std::vector<MatchResult> results;
  for (int y = 0; y < scores.rows; ++y) {
    const float* row = scores.ptr<float>(y);
    for (int x = 0; x < scores.cols; ++x) {
      if (row[x] >= threshold)
        results.push_back(MatchResult::at({x, y}, templ->size(), row[x]));
    }
  }
  std::stable_sort(results.begin(), results.end(), [](const MatchResult& a, const MatchResult& b) {
    return a.confidence > b.confidence;
  });
  return results;
}

}  // namespace quillet
