#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>

#include "digit_glyphs.h"

namespace quillet::sim {

// A number label inside one entry of a list, drawn on its plate.
struct ListLabel {
  int index = 0;     // the entry it belongs to, from 0
  std::string text;  // digits
  cv::Point at;      // the plate's top-left, from the entry's top-left
  cv::Size plate{105, 27};
  cv::Scalar plate_colour{40, 40, 40};  // BGR
  DigitStyle digits;
};

// A grid of avatars on flat ground inside `rect`, scrolled by a counter:
// each unit of the counter moves the content up by `step` pixels, until the
// last row shows with `bottom_margin` below it. Swipes that `add` to the
// counter scroll it; entering the scene brings the list back to its top.
struct ScrollList {
  cv::Rect rect;
  std::string counter = "scroll";
  int step = 200;
  int count = 12;  // avatars in all
  int columns = 6;
  cv::Size cell{90, 90};
  cv::Size pitch{165, 190};
  cv::Point origin{40, 40};  // the first avatar's top-left inside the list
  int bottom_margin = 24;
  cv::Scalar ground{150, 170, 190};  // BGR
  uint32_t seed = 1;
  std::vector<ListLabel> labels;

  // How far the content is scrolled for a counter value.
  int offset(int counter_value) const;
};

// How far the list is scrolled for these counters (what its picture rests on).
int list_offset(const ScrollList& list, const std::map<std::string, int>& counters);

// Reads one entry of a scene's "lists".
ScrollList read_scroll_list(const nlohmann::json& value);

void draw_scroll_list(cv::Mat& screen, const ScrollList& list,
                      const std::map<std::string, int>& counters);

// Entering a scene brings its lists back to their top.
void reset_scroll_lists(const std::vector<ScrollList>& lists, std::map<std::string, int>& counters);

}  // namespace quillet::sim
