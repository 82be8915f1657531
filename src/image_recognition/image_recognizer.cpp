#include "image_recognition/image_recognizer.h"

#include <algorithm>
#include <filesystem>

#include <opencv2/imgproc.hpp>

#include "image_recognition/template_loader.h"
#include "image_recognition/user_template_run.h"
#include "platform/print_sink.h"
#include "utils/resource_path.h"

namespace quillet {

ImageRecognizer::ImageRecognizer(const std::string& template_dir,
                                 std::shared_ptr<TemplateMatcher> matcher)
    : template_dir_(get_resource_path(template_dir)), matcher_(std::move(matcher)) {}

namespace {

// The directory's path below the shipped folder ("jjc",
// "organization/yabiao/good_level"), or nothing when it lies elsewhere.
std::optional<std::string> entry_dir_of(const std::string& dir, const std::string& shipped) {
  namespace fs = std::filesystem;
  const fs::path relative =
      fs::u8path(dir).lexically_normal().lexically_relative(fs::u8path(shipped).lexically_normal());
  const std::string text = relative.generic_u8string();
  if (relative.empty() || text == "." || text.rfind("..", 0) == 0)
    return std::nullopt;
  return text;
}

}  // namespace

ImageRecognizer::ImageRecognizer(const std::string& template_dir, const Runtime& runtime)
    : ImageRecognizer(template_dir, runtime.matcher) {
  if (!runtime.user_templates || runtime.user_templates->folders().user.empty())
    return;
  const TemplateFolders& folders = runtime.user_templates->folders();
  if (auto dir = entry_dir_of(template_dir_, folders.shipped)) {
    user_dir_ = (std::filesystem::u8path(folders.user) / std::filesystem::u8path(*dir)).u8string();
    runtime.user_templates->announce(*dir);
  }
}

std::string ImageRecognizer::template_path(const std::string& template_name) const {
  namespace fs = std::filesystem;
  if (!user_dir_.empty()) {
    const fs::path user = fs::u8path(user_dir_) / fs::u8path(template_name);
    std::error_code error;
    if (fs::is_regular_file(fs::symlink_status(user, error)))
      return user.u8string();
  }
  return (fs::u8path(template_dir_) / fs::u8path(template_name)).u8string();
}

std::optional<cv::Mat> ImageRecognizer::load_template(const std::string& template_name) const {
  const std::string path = template_path(template_name);
  std::string error;
  auto templ = read_template_file(path, error);
  if (!templ)
    print("加载模板失败: " + error);
  return templ;
}

namespace {

// Matching needs the template to fit inside the image.
void check_fits(const cv::Mat& image, const cv::Mat& templ) {
  if (templ.cols > image.cols || templ.rows > image.rows) {
    throw TemplateTooLarge("模板尺寸 " + std::to_string(templ.cols) + "x" +
                           std::to_string(templ.rows) + " 大于图像尺寸 " +
                           std::to_string(image.cols) + "x" + std::to_string(image.rows));
  }
}

cv::Mat grey_of(const cv::Mat& templ) {
  cv::Mat grey;
  cv::cvtColor(templ, grey, cv::COLOR_BGR2GRAY);
  return grey;
}

}  // namespace

std::optional<MatchResult> ImageRecognizer::match_template(const std::optional<cv::Mat>& image,
                                                           const std::optional<cv::Mat>& templ,
                                                           double threshold) const {
  return FrameSearch(*this, image).match_template(templ, threshold);
}

std::optional<MatchResult> ImageRecognizer::recognize(const std::optional<cv::Mat>& image,
                                                      const std::string& template_name,
                                                      double threshold) const {
  auto templ = load_template(template_name);
  return match_template(image, templ, threshold);
}

std::optional<std::pair<size_t, MatchResult>> ImageRecognizer::recognize_first(
    const std::optional<cv::Mat>& image, const std::vector<std::string>& template_names,
    double threshold) const {
  FrameSearch search(*this, image);
  for (size_t i = 0; i < template_names.size(); ++i) {
    if (auto found = search.recognize(template_names[i], threshold))
      return std::make_pair(i, *found);
  }
  return std::nullopt;
}

std::vector<std::optional<MatchResult>> ImageRecognizer::recognize_each(
    const std::optional<cv::Mat>& image, const std::vector<std::string>& template_names,
    double threshold) const {
  FrameSearch search(*this, image);
  std::vector<std::optional<MatchResult>> results;
  for (const auto& name : template_names)
    results.push_back(search.recognize(name, threshold));
  return results;
}

std::vector<MatchResult> ImageRecognizer::recognize_all(const std::optional<cv::Mat>& image,
                                                        const std::string& template_name,
                                                        double threshold) const {
  auto templ = load_template(template_name);
  if (!templ || !image || image->empty())
    return {};
  check_fits(*image, *templ);
  const GreyFrame frame(*image);
  const cv::Mat scores = matcher_->score_map(frame.grey(), grey_of(*templ));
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

FrameSearch::FrameSearch(const ImageRecognizer& recognizer, std::optional<cv::Mat> image)
    : recognizer_(recognizer), image_(std::move(image)) {}

FrameSearch::~FrameSearch() = default;

std::optional<MatchResult> FrameSearch::recognize(const std::string& template_name,
                                                  double threshold) {
  auto templ = recognizer_.load_template(template_name);
  return match_template(templ, threshold);
}

std::optional<MatchResult> FrameSearch::match_template(const std::optional<cv::Mat>& templ,
                                                       double threshold) {
  if (!image_ || !templ || image_->empty() || templ->empty())
    return std::nullopt;
  check_fits(*image_, *templ);
  if (!grey_)
    grey_ = std::make_unique<GreyFrame>(*image_);
  const BestScore best = recognizer_.matcher_->best(grey_->grey(), grey_of(*templ));
  if (!(best.score >= threshold))
    return std::nullopt;
  return MatchResult::at(best.where, templ->size(), best.score);
}

}  // namespace quillet
