#pragma once

#include <algorithm>

#include <opencv2/core.hpp>

#include "scripts/hot_spring/hot_spring_vision.h"

namespace quillet::hot_spring {

// Every fixed position of the hot spring's screens, in the 1280x720 space
// the game was laid out in; a rectangle is x, y, width, height.
constexpr int kReferenceWidth = 1280;
constexpr int kReferenceHeight = 720;
constexpr double kMonitorInterval = 3660;  // 61 minutes between two checks

const cv::Point kFirstCharacterSlot{405, 390};
const cv::Rect kNumberLabels[] = {{360, 321, 105, 27}, {525, 321, 105, 27}};
const cv::Point kDeselectTaps[] = {{410, 235}, {585, 235}};
const cv::Point kFallbackTaps[] = {{935, 610}, {1105, 610}};
const cv::Rect kNinjaList{120, 120, 1040, 470};
const cv::Point kSelectConfirm{640, 654};
const cv::Point kItem1Plus{695, 657};
const cv::Point kItem3Plus{1058, 657};
const cv::Point kEnjoyButton{1175, 608};
const cv::Point kResultContinue{640, 660};
const cv::Point kSwipeFrom{640, 560};
const cv::Point kSwipeTo{640, 130};
constexpr int kSwipeMilliseconds = 400;

// Reference positions in the size of the latest capture; results truncate
// toward zero, rectangles keep at least one pixel each way.
struct ScreenScale {
  int width = kReferenceWidth;
  int height = kReferenceHeight;

  cv::Point point(const cv::Point& p) const { return {along_x(p.x), along_y(p.y)}; }
  cv::Rect rect(const cv::Rect& r) const {
    return {along_x(r.x), along_y(r.y), std::max(1, along_x(r.width)),
            std::max(1, along_y(r.height))};
  }
  // In the order value x size / reference, so results match to the last bit.
  int along_x(int value) const {
    return static_cast<int>(static_cast<double>(value) * width / kReferenceWidth);
  }
  int along_y(int value) const {
    return static_cast<int>(static_cast<double>(value) * height / kReferenceHeight);
  }
};

// The colour tests of the three screens recognised by colour as well.
const HsvRange kOrange{{8, 90, 120}, {38, 255, 255}};
const HsvRange kPurple{{125, 60, 100}, {165, 255, 255}};
const HsvRange kYellow{{12, 90, 130}, {38, 255, 255}};
const ColourArea kMainTitleColour{0, 0.14, 0, 0.25, kOrange, 0.018};
const ColourArea kMainEnjoyColour{0.7, 1.0, 0.84, 1.0, kPurple, 0.012};
const ColourArea kResultColour{0, 0.2, 0.28, 0.72, kOrange, 0.025};
const ColourArea kSelectionColour{0.82, 1.0, 0.38, 0.62, kYellow, 0.035};

}  // namespace quillet::hot_spring
