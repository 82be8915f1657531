#include "scripts/hot_spring/hot_spring_vision.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace quillet::hot_spring {

namespace {

constexpr int kBrightGrey = 190;
constexpr int kMinPartArea = 3;
constexpr int kMinPartHeight = 4;
constexpr double kMaxPartWidthShare = 0.8;
constexpr int kMinParts = 3;
constexpr int kMinSpan = 18;
const cv::Size kFingerprintSize{120, 60};

int bottom(const cv::Rect& box) {
  return box.y + box.height;
}

}  // namespace

cv::Rect colour_area_rect(const ColourArea& area, cv::Size frame) {
  const int top = static_cast<int>(area.row_from * frame.height);
  const int end_row = static_cast<int>(area.row_to * frame.height);
  const int left = static_cast<int>(area.column_from * frame.width);
  const int end_column = static_cast<int>(area.column_to * frame.width);
  return cv::Rect(left, top, std::max(0, end_column - left), std::max(0, end_row - top));
}

cv::Mat cut(const cv::Mat& frame, const cv::Rect& rect) {
  const cv::Rect inside = rect & cv::Rect(0, 0, frame.cols, frame.rows);
  if (inside.empty())
    return cv::Mat();
  return frame(inside);
}

int colour_area_count(const cv::Mat& frame, const ColourArea& area) {
  const cv::Mat part = cut(frame, colour_area_rect(area, frame.size()));
  if (part.empty())
    return 0;
  cv::Mat hsv, inside;
  cv::cvtColor(part, hsv, cv::COLOR_BGR2HSV);
  cv::inRange(hsv, area.range.low, area.range.high, inside);
  return cv::countNonZero(inside);
}

bool colour_area_passes(const cv::Mat& frame, const ColourArea& area) {
  const cv::Rect rect =
      colour_area_rect(area, frame.size()) & cv::Rect(0, 0, frame.cols, frame.rows);
  if (rect.empty())
    return false;
  // Against the element count (pixels x 3 channels), taken first: at
  // 1280x720 the title part's limit is then 1727.99..., so 1728 passes.
  const double elements = static_cast<double>(rect.area()) * 3;
  return colour_area_count(frame, area) > elements * area.share;
}

bool label_reads_1000_or_more(const cv::Mat& frame, const cv::Rect& label) {
  const cv::Mat part = cut(frame, label);
  if (part.empty())
    return false;
  cv::Mat grey, bright, labels, stats, centroids;
  cv::cvtColor(part, grey, cv::COLOR_BGR2GRAY);
  cv::threshold(grey, bright, kBrightGrey, 255, cv::THRESH_BINARY);
  const int count = cv::connectedComponentsWithStats(bright, labels, stats, centroids, 8);
  int parts = 0;
  int left = part.cols, right = 0;
  for (int i = 1; i < count; ++i) {  // 0 is the dark ground
    const int x = stats.at<int>(i, cv::CC_STAT_LEFT);
    const int width = stats.at<int>(i, cv::CC_STAT_WIDTH);
    const int height = stats.at<int>(i, cv::CC_STAT_HEIGHT);
    if (stats.at<int>(i, cv::CC_STAT_AREA) < kMinPartArea || height < kMinPartHeight ||
        width >= kMaxPartWidthShare * part.cols) {
      continue;
    }
    ++parts;
    left = std::min(left, x);
    right = std::max(right, x + width);
  }
  return parts >= kMinParts && right - left >= kMinSpan;
}

std::optional<cv::Mat> list_fingerprint(const cv::Mat& frame, const cv::Rect& list_area) {
  const cv::Mat part = cut(frame, list_area);
  if (part.empty())
    return std::nullopt;
  cv::Mat grey, small;
  cv::cvtColor(part, grey, cv::COLOR_BGR2GRAY);
  cv::resize(grey, small, kFingerprintSize, 0, 0, cv::INTER_AREA);
  return small;
}

double fingerprint_difference(const cv::Mat& a, const cv::Mat& b) {
  cv::Mat difference;
  cv::absdiff(a, b, difference);
  return cv::mean(difference)[0];
}

std::vector<cv::Rect> avatar_boxes(const cv::Mat& frame, const cv::Rect& list_area) {
  const cv::Rect inside = list_area & cv::Rect(0, 0, frame.cols, frame.rows);
  if (inside.empty())
    return {};
  cv::Mat grey, edges;
  cv::cvtColor(frame(inside), grey, cv::COLOR_BGR2GRAY);
  cv::Canny(grey, edges, 50, 150);
  cv::dilate(edges, edges, cv::Mat::ones(3, 3, CV_8U));
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(edges, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);

  const double w = inside.width, h = inside.height;
  const int min_width = static_cast<int>(std::max(24.0, w * 0.04));
  const int max_width = static_cast<int>(std::max(60.0, w * 0.16));
  const int min_height = static_cast<int>(std::max(24.0, h * 0.08));
  const int max_height = static_cast<int>(std::max(70.0, h * 0.34));
  const double min_area = min_width * min_height * 0.45;
  std::vector<cv::Rect> boxes;
  for (const auto& contour : contours) {
    const cv::Rect box = cv::boundingRect(contour);
    if (box.width < min_width || box.width > max_width || box.height < min_height ||
        box.height > max_height || cv::contourArea(contour) <= min_area) {
      continue;
    }
    boxes.push_back(box + inside.tl());
  }
  return boxes;
}

std::vector<cv::Point> last_avatar_points(std::vector<cv::Rect> boxes, int n, int screen_height) {
  if (boxes.empty() || n <= 0)
    return {};
  const auto by_bottom_then_left = [](const cv::Rect& a, const cv::Rect& b) {
    return bottom(a) != bottom(b) ? bottom(a) < bottom(b) : a.x < b.x;
  };
  std::sort(boxes.begin(), boxes.end(), by_bottom_then_left);
  const int tolerance = static_cast<int>(std::max(18.0, screen_height * 0.06));
  const int lowest = bottom(boxes.back());
  std::vector<cv::Rect> row;
  for (const auto& box : boxes) {
    if (lowest - bottom(box) <= tolerance)
      row.push_back(box);
  }
  std::vector<cv::Rect> chosen;
  if (static_cast<int>(row.size()) >= n) {
    std::sort(row.begin(), row.end(),
              [](const cv::Rect& a, const cv::Rect& b) { return a.x < b.x; });
    chosen.assign(row.end() - n, row.end());
  } else {
    chosen.assign(boxes.end() - std::min<size_t>(n, boxes.size()), boxes.end());
  }
  std::vector<cv::Point> points;
  for (const auto& box : chosen)
    points.emplace_back(box.x + box.width / 2, box.y + static_cast<int>(box.height * 0.45));
  return points;
}

}  // namespace quillet::hot_spring
