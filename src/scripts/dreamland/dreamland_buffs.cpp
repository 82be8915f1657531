#include "scripts/dreamland/dreamland_buffs.h"

namespace quillet {

std::optional<MatchResult> match_centred_within(const ImageRecognizer& recognizer,
                                                const cv::Mat& frame, const cv::Mat& templ,
                                                const cv::Rect& centres, double threshold) {
  // A centre is top-left plus half the size, rounded down; the crop holds
  // exactly the placements whose centre falls in `centres`.
  const cv::Point half(templ.cols / 2, templ.rows / 2);
  const cv::Rect wanted(centres.x - half.x, centres.y - half.y, centres.width + templ.cols - 1,
                        centres.height + templ.rows - 1);
  const cv::Rect crop = wanted & cv::Rect(0, 0, frame.cols, frame.rows);
  if (crop.width < templ.cols || crop.height < templ.rows)
    return std::nullopt;
  auto found = recognizer.match_template(frame(crop), templ, threshold);
  if (!found)
    return std::nullopt;
  return MatchResult::at(found->top_left + crop.tl(), templ.size(), found->confidence);
}

std::optional<FoundBuff> offered_core_buff(const ImageRecognizer& recognizer,
                                           const cv::Mat& frame) {
  const cv::Rect region(BuffLayout::kOfferedX1, BuffLayout::kOfferedY1,
                        BuffLayout::kOfferedX2 - BuffLayout::kOfferedX1 + 1,
                        BuffLayout::kOfferedY2 - BuffLayout::kOfferedY1 + 1);
  for (const char* name : BuffLayout::core_buffs) {
    auto templ = recognizer.load_template(name);
    if (!templ)
      continue;
    if (auto found =
            match_centred_within(recognizer, frame, *templ, region, BuffLayout::kCoreThreshold))
      return FoundBuff{name, found->center};
  }
  return std::nullopt;
}

bool slot_holds_core_buff(const ImageRecognizer& recognizer, const cv::Mat& frame,
                          const cv::Point& slot) {
  const int reach = BuffLayout::kSlotSpan - 1;
  const cv::Rect around(slot.x - reach, slot.y - reach, 2 * reach + 1, 2 * reach + 1);
  for (const char* name : BuffLayout::core_buffs) {
    auto templ = recognizer.load_template(name);
    if (templ &&
        match_centred_within(recognizer, frame, *templ, around, BuffLayout::kCoreThreshold))
      return true;
  }
  return false;
}

}  // namespace quillet
