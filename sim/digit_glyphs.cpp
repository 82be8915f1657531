#include "digit_glyphs.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

namespace quillet::sim {

namespace {

// Segments a to g of each digit: top, upper right, lower right, bottom,
// lower left, upper left, middle.
const char* const kSegments[] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                 "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};

void draw_segment(cv::Mat& screen, char segment, cv::Rect cell, int thick,
                  const cv::Scalar& colour) {
  const int half = cell.height / 2;
  const int right = cell.x + cell.width - thick;
  cv::Rect bar;
  switch (segment) {
    case 'a':
      bar = {cell.x, cell.y, cell.width, thick};
      break;
    case 'b':
      bar = {right, cell.y, thick, half + thick};
      break;
    case 'c':
      bar = {right, cell.y + half, thick, cell.height - half};
      break;
    case 'd':
      bar = {cell.x, cell.y + cell.height - thick, cell.width, thick};
      break;
    case 'e':
      bar = {cell.x, cell.y + half, thick, cell.height - half};
      break;
    case 'f':
      bar = {cell.x, cell.y, thick, half + thick};
      break;
    default:
      bar = {cell.x, cell.y + half - thick / 2, cell.width, thick};
      break;
  }
  cv::rectangle(screen, bar & cv::Rect(0, 0, screen.cols, screen.rows), colour, cv::FILLED);
}

}  // namespace

int draw_digits(cv::Mat& screen, const std::string& text, cv::Point at, const DigitStyle& style) {
  const int width = style.width > 0 ? style.width : static_cast<int>(style.height * 0.55);
  const int gap = style.gap >= 0 ? style.gap : style.height / 4;
  const int thick = std::max(1, style.height / 7);
  int x = at.x;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0)
      x += gap;
    if (text[i] >= '0' && text[i] <= '9') {
      for (const char* s = kSegments[text[i] - '0']; *s; ++s)
        draw_segment(screen, *s, {x, at.y, width, style.height}, thick, style.colour);
    }
    x += width;
  }
  return x - at.x;
}

}  // namespace quillet::sim
