#include "scroll_lists.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "json_numbers.h"

namespace quillet::sim {

namespace {

using nlohmann::json;

// [r, g, b] in the file, BGR in OpenCV.
cv::Scalar colour_of(const json& value) {
  if (!value.is_array() || value.size() != 3)
    throw std::runtime_error("colour must be [r, g, b]");
  return {value[2].get<double>(), value[1].get<double>(), value[0].get<double>()};
}

cv::Size size_of(const json& value) {
  if (!value.is_array() || value.size() != 2)
    throw std::runtime_error("a size must be [w, h]");
  return {whole<int>(value[0]), whole<int>(value[1])};
}

cv::Point point_of(const json& value) {
  const cv::Size size = size_of(value);
  return {size.width, size.height};
}

ListLabel read_label(const json& value) {
  ListLabel label;
  label.index = whole<int>(value.at("index"));
  label.text = value.at("text").get<std::string>();
  if (value.contains("at"))
    label.at = point_of(value["at"]);
  if (value.contains("plate"))
    label.plate = size_of(value["plate"]);
  if (value.contains("plate_colour"))
    label.plate_colour = colour_of(value["plate_colour"]);
  label.digits.height = whole_or(value, "height", label.digits.height);
  label.digits.width = whole_or(value, "width", label.digits.width);
  label.digits.gap = whole_or(value, "gap", label.digits.gap);
  return label;
}

// A seeded avatar: a framed portrait with a face-like patch, its outline
// clean against the flat ground.
void draw_avatar(cv::Mat& screen, const cv::Rect& box, uint32_t seed, int index) {
  cv::RNG rng(static_cast<uint64_t>(seed) * 7919u + static_cast<uint64_t>(index));
  const cv::Scalar frame(rng.uniform(20, 90), rng.uniform(20, 90), rng.uniform(20, 90));
  const cv::Scalar face(rng.uniform(120, 230), rng.uniform(120, 230), rng.uniform(120, 230));
  cv::rectangle(screen, box, frame, cv::FILLED);
  const cv::Rect inner(box.x + box.width / 5, box.y + box.height / 5, box.width * 3 / 5,
                       box.height * 3 / 5);
  cv::rectangle(screen, inner, face, cv::FILLED);
}

}  // namespace

int ScrollList::offset(int counter_value) const {
  // In 64 bits: a scenario's sizes are any int, and their products may not fit.
  using Wide = long long;
  const Wide rows = (Wide{count} + columns - 1) / std::max(1, columns);
  const Wide content = Wide{origin.y} + (rows - 1) * pitch.height + cell.height + bottom_margin;
  const Wide furthest = std::clamp<Wide>(content - rect.height, 0, std::numeric_limits<int>::max());
  return static_cast<int>(std::clamp<Wide>(Wide{counter_value} * step, 0, furthest));
}

int list_offset(const ScrollList& list, const std::map<std::string, int>& counters) {
  auto found = counters.find(list.counter);
  return list.offset(found == counters.end() ? 0 : found->second);
}

ScrollList read_scroll_list(const json& value) {
  ScrollList list;
  const json& rect = value.at("rect");
  if (!rect.is_array() || rect.size() != 4)
    throw std::runtime_error("rect must be [x, y, w, h]");
  list.rect = {whole<int>(rect[0]), whole<int>(rect[1]), whole<int>(rect[2]), whole<int>(rect[3])};
  list.counter = value.value("counter", list.counter);
  list.step = whole_or(value, "step", list.step);
  list.count = whole_or(value, "count", list.count);
  list.columns = whole_or(value, "columns", list.columns);
  if (value.contains("cell"))
    list.cell = size_of(value["cell"]);
  if (value.contains("pitch"))
    list.pitch = size_of(value["pitch"]);
  if (value.contains("origin"))
    list.origin = point_of(value["origin"]);
  list.bottom_margin = whole_or(value, "bottom_margin", list.bottom_margin);
  if (value.contains("ground"))
    list.ground = colour_of(value["ground"]);
  list.seed = whole_or(value, "seed", list.seed);
  if (list.columns < 1 || list.count < 0 || list.step < 0)
    throw std::runtime_error("a list needs columns >= 1, count >= 0 and step >= 0");
  if (value.contains("labels")) {
    for (const json& label : value["labels"])
      list.labels.push_back(read_label(label));
  }
  return list;
}

void draw_scroll_list(cv::Mat& screen, const ScrollList& list,
                      const std::map<std::string, int>& counters) {
  const cv::Rect area = list.rect & cv::Rect(0, 0, screen.cols, screen.rows);
  if (area.empty())
    return;
  const int shift = list_offset(list, counters);
  // Drawn on a canvas of the list's size, so whatever scrolls out is cut at
  // its edges.
  cv::Mat canvas(list.rect.size(), screen.type(), list.ground);
  const auto entry_at = [&](int index) {
    return cv::Point(list.origin.x + (index % list.columns) * list.pitch.width,
                     list.origin.y + (index / list.columns) * list.pitch.height - shift);
  };
  for (int index = 0; index < list.count; ++index)
    draw_avatar(canvas, cv::Rect(entry_at(index), list.cell), list.seed, index);
  for (const auto& label : list.labels) {
    const cv::Point plate = entry_at(label.index) + label.at;
    cv::rectangle(canvas, cv::Rect(plate, label.plate), label.plate_colour, cv::FILLED);
    const cv::Point digits(plate.x + 6, plate.y + (label.plate.height - label.digits.height) / 2);
    draw_digits(canvas, label.text, digits, label.digits);
  }
  canvas(area - list.rect.tl()).copyTo(screen(area));
}

void reset_scroll_lists(const std::vector<ScrollList>& lists,
                        std::map<std::string, int>& counters) {
  for (const auto& list : lists)
    counters[list.counter] = 0;
}

}  // namespace quillet::sim
