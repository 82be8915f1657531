#pragma once

#include <array>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

#include "image_recognition/image_recognizer.h"

namespace quillet {

// The fixed layout of the buff choice: offered buffs on the right, the five
// owned ones down the left.
struct BuffLayout {
  // Centres of offered buffs lie in here, bounds included.
  static constexpr int kOfferedX1 = 660, kOfferedY1 = 170, kOfferedX2 = 1150, kOfferedY2 = 345;
  static inline const std::array<cv::Point, 2> offered_slots = {cv::Point{760, 220},
                                                                cv::Point{760, 310}};
  static inline const std::array<cv::Point, 5> owned_slots = {
      cv::Point{225, 220}, cv::Point{225, 310}, cv::Point{225, 400}, cv::Point{225, 490},
      cv::Point{225, 580}};
  static inline const cv::Point take_fallback{1065, 575};
  // A core buff within this many pixels of an owned slot (both axes, less
  // than) sits in that slot.
  static constexpr int kSlotSpan = 30;
  static inline const std::array<const char*, 3> core_buffs = {"buff_1.png", "buff_2.png",
                                                               "buff_3.png"};
  static constexpr double kCoreThreshold = 0.7;
};

struct FoundBuff {
  std::string name;
  cv::Point center;
};

// The first core buff, in the templates' order, that shows on offer: each
// template is searched only where its centre would lie in the offered
// region, so the same buff already owned on the left cannot hide it.
std::optional<FoundBuff> offered_core_buff(const ImageRecognizer& recognizer, const cv::Mat& frame);

// Whether a core buff sits in the owned slot: each template is searched only
// around that slot, so a better copy elsewhere on the screen cannot hide it.
bool slot_holds_core_buff(const ImageRecognizer& recognizer, const cv::Mat& frame,
                          const cv::Point& slot);

// The best match of `templ` among the places whose centre lies in
// [x1, x2] x [y1, y2] (bounds included), in frame coordinates; nothing
// below the threshold or when no such place fits in the frame.
std::optional<MatchResult> match_centred_within(const ImageRecognizer& recognizer,
                                                const cv::Mat& frame, const cv::Mat& templ,
                                                const cv::Rect& centres, double threshold);

}  // namespace quillet
