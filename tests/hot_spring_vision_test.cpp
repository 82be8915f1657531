// The hot spring's screen reading on hand-made frames: the colour shares at
// their limits, the 1000 test's parts and span, the scaling, and the choice
// of the last avatars.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "digit_glyphs.h"
#include "scripts/hot_spring/hot_spring_layout.h"
#include "scripts/hot_spring/hot_spring_vision.h"

namespace quillet::hot_spring {
namespace {

// A dark label with bright bars of the given x ranges (4 rows high unless said).
cv::Mat label_with(const std::vector<cv::Rect>& bars, cv::Size size = {105, 27}) {
  cv::Mat frame(size, CV_8UC3, cv::Scalar(30, 30, 30));
  for (const auto& bar : bars)
    cv::rectangle(frame, bar, cv::Scalar(255, 255, 255), cv::FILLED);
  return frame;
}

TEST(HotSpringVisionTest, ThousandTestNeedsThreeDigitPartsSpanningEighteenPixels) {
  struct Case {
    const char* what;
    std::vector<cv::Rect> bars;
    bool holds;
  };
  const std::vector<Case> cases = {
      {"three spanning 18", {{10, 5, 2, 10}, {18, 5, 2, 10}, {26, 5, 2, 10}}, true},
      {"three spanning 17", {{10, 5, 2, 10}, {18, 5, 2, 10}, {25, 5, 2, 10}}, false},
      {"two spanning 60", {{10, 5, 5, 10}, {65, 5, 5, 10}}, false},
      {"four digits", {{10, 5, 6, 12}, {20, 5, 6, 12}, {30, 5, 6, 12}, {40, 5, 6, 12}}, true},
      // Too flat, too small and too wide shapes are no digits.
      {"a flat one", {{10, 5, 2, 10}, {18, 5, 2, 10}, {26, 5, 8, 3}}, false},
      {"a speck", {{10, 5, 2, 10}, {18, 5, 2, 10}, {40, 5, 1, 2}}, false},
      {"a bar across", {{2, 2, 84, 6}, {10, 12, 2, 10}, {40, 12, 2, 10}}, false},
      {"nothing bright", {}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(label_reads_1000_or_more(label_with(c.bars), {0, 0, 105, 27}), c.holds) << c.what;
  }
  // Grey 190 is not bright; the label lying outside the frame reads nothing.
  cv::Mat dim = label_with({});
  for (int x : {10, 18, 30})
    cv::rectangle(dim, cv::Rect(x, 5, 2, 10), cv::Scalar(190, 190, 190), cv::FILLED);
  EXPECT_FALSE(label_reads_1000_or_more(dim, {0, 0, 105, 27}));
  EXPECT_FALSE(label_reads_1000_or_more(label_with({}), {200, 200, 105, 27}));
}

TEST(HotSpringVisionTest, SevenSegmentDigitsAreOnePartEach) {
  for (const std::string text : {"1000", "2345", "6789"}) {
    cv::Mat frame = label_with({});
    sim::draw_digits(frame, text, {6, 6}, {});
    cv::Mat grey, bright, labels;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    cv::threshold(grey, bright, 190, 255, cv::THRESH_BINARY);
    EXPECT_EQ(cv::connectedComponents(bright, labels, 8) - 1, 4) << text;
    EXPECT_TRUE(label_reads_1000_or_more(frame, {0, 0, 105, 27})) << text;
  }
}

TEST(HotSpringVisionTest, ColourSharesAreJudgedAgainstPixelsTimesThree) {
  struct Case {
    const ColourArea* area;
    cv::Scalar bgr;  // a colour inside the area's range
    int limit;       // the largest count that does not pass at 1280x720
  };
  const std::vector<Case> cases = {
      {&kMainTitleColour, {40, 140, 230}, 1727},
      {&kMainEnjoyColour, {200, 60, 150}, 1601},
      {&kResultColour, {40, 140, 230}, 6080},
      {&kSelectionColour, {40, 190, 230}, 4190},
  };
  for (const auto& c : cases) {
    const cv::Rect area = colour_area_rect(*c.area, {1280, 720});
    for (int count : {c.limit, c.limit + 1}) {
      cv::Mat frame(720, 1280, CV_8UC3, cv::Scalar(90, 90, 90));
      for (int i = 0; i < count; ++i)
        frame.at<cv::Vec3b>(area.y + i / area.width, area.x + i % area.width) =
            cv::Vec3b(c.bgr[0], c.bgr[1], c.bgr[2]);
      EXPECT_EQ(colour_area_count(frame, *c.area), count);
      EXPECT_EQ(colour_area_passes(frame, *c.area), count > c.limit) << count;
    }
  }
  EXPECT_EQ(colour_area_rect(kMainEnjoyColour, {1280, 720}), cv::Rect(1075, 503, 205, 217));
  EXPECT_EQ(colour_area_rect(kResultColour, {1280, 720}), cv::Rect(358, 0, 563, 144));
  EXPECT_EQ(colour_area_rect(kSelectionColour, {1280, 720}), cv::Rect(486, 590, 307, 130));
}

TEST(HotSpringVisionTest, ReferencePositionsFollowTheCaptureSize) {
  const ScreenScale full_hd{1920, 1080};
  EXPECT_EQ(full_hd.point(kEnjoyButton), cv::Point(1762, 912));
  EXPECT_EQ(full_hd.point(kFirstCharacterSlot), cv::Point(607, 585));
  EXPECT_EQ(full_hd.rect(kNumberLabels[0]), cv::Rect(540, 481, 157, 40));
  EXPECT_EQ(ScreenScale{}.point(kEnjoyButton), kEnjoyButton);  // before any capture
  EXPECT_EQ(ScreenScale({10, 10}).rect(kNumberLabels[1]), cv::Rect(4, 4, 1, 1));
}

TEST(HotSpringVisionTest, LastAvatarsComeFromTheBottomRowOrElseFromTheWholeList) {
  // Bottoms 600, 557 (43 above: the same row) and 556 (a row higher).
  const std::vector<cv::Rect> boxes = {
      {500, 500, 80, 100}, {300, 457, 80, 100}, {700, 500, 80, 100}, {100, 456, 80, 100}};
  EXPECT_EQ(last_avatar_points(boxes, 2, 720), (std::vector<cv::Point>{{540, 545}, {740, 545}}));
  EXPECT_EQ(last_avatar_points(boxes, 3, 720),
            (std::vector<cv::Point>{{340, 502}, {540, 545}, {740, 545}}));
  // Four wanted, three in the row: the last four of all, by bottom then left.
  EXPECT_EQ(last_avatar_points(boxes, 4, 720).front(), cv::Point(140, 501));
  EXPECT_TRUE(last_avatar_points({}, 1, 720).empty());
}

TEST(HotSpringVisionTest, AvatarOutlinesOnFlatGroundAreFoundWithinTheirSizeLimits) {
  cv::Mat frame(720, 1280, CV_8UC3, cv::Scalar(168, 186, 196));
  const cv::Rect avatars[] = {{200, 200, 90, 90}, {400, 200, 30, 90}, {600, 200, 200, 90}};
  for (const auto& avatar : avatars)
    cv::rectangle(frame, avatar, cv::Scalar(40, 60, 30), cv::FILLED);
  const auto boxes = avatar_boxes(frame, kNinjaList);
  ASSERT_EQ(boxes.size(), 1u);  // too narrow and too wide are left out
  EXPECT_NEAR(boxes[0].x, 200, 2);
  EXPECT_NEAR(boxes[0].width, 90, 4);
  EXPECT_TRUE(avatar_boxes(frame, {2000, 0, 10, 10}).empty());
  EXPECT_FALSE(list_fingerprint(frame, {2000, 0, 10, 10}));
  const auto print = list_fingerprint(frame, kNinjaList);
  ASSERT_TRUE(print);
  EXPECT_EQ(print->size(), cv::Size(120, 60));
  EXPECT_EQ(fingerprint_difference(*print, *print), 0.0);
}

}  // namespace
}  // namespace quillet::hot_spring
