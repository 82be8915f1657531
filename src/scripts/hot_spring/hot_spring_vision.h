#pragma once

#include <optional>
#include <vector>

#include <opencv2/core.hpp>

namespace quillet::hot_spring {

// An inclusive HSV range in OpenCV's convention (hue 0-179).
struct HsvRange {
  cv::Scalar low;
  cv::Scalar high;
};

// A part of the screen given as fractions of the frame (the end bounds are
// exclusive), a colour range and the share of the area's element count
// (pixels x 3) that the in-range pixels must exceed.
struct ColourArea {
  double row_from, row_to;
  double column_from, column_to;
  HsvRange range;
  double share;
};

// The area's pixel rectangle in a frame of this size (products truncated).
cv::Rect colour_area_rect(const ColourArea& area, cv::Size frame);
// How many pixels of the area lie inside its range.
int colour_area_count(const cv::Mat& frame, const ColourArea& area);
// The count against share x pixels x 3; an empty area never passes.
bool colour_area_passes(const cv::Mat& frame, const ColourArea& area);

// The area of `rect` that lies inside the frame (empty when none does).
cv::Mat cut(const cv::Mat& frame, const cv::Rect& rect);

// Whether a number label reads 1000 or more, judged by the shape of its
// bright parts (no digit is read): at least three digit-like components
// spanning at least 18 screen pixels.
bool label_reads_1000_or_more(const cv::Mat& frame, const cv::Rect& label);

// A small grey picture of the list area, to tell whether the list still
// moves; nothing when the area is empty.
std::optional<cv::Mat> list_fingerprint(const cv::Mat& frame, const cv::Rect& list_area);
// The mean absolute per-pixel difference of two fingerprints.
double fingerprint_difference(const cv::Mat& a, const cv::Mat& b);

// The avatar-sized outlines found in the list area, as screen rectangles.
std::vector<cv::Rect> avatar_boxes(const cv::Mat& frame, const cv::Rect& list_area);
// The tap points of the last `n` avatars: the rightmost of the bottom row,
// or the last of all when that row has fewer; empty when no box was found.
std::vector<cv::Point> last_avatar_points(std::vector<cv::Rect> boxes, int n, int screen_height);

}  // namespace quillet::hot_spring
