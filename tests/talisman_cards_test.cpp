// The talisman bag's card reading on painted frames: regions, colour shares,
// the grid key, speed icons and the choice of target and materials.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "scripts/talisman/talisman_cards.h"
#include "scripts/talisman/talisman_daruma.h"

namespace quillet::talisman {
namespace {

const cv::Size kScreen(1280, 720);

cv::Mat screen(const cv::Scalar& bgr = cv::Scalar(40, 40, 40)) {
  return cv::Mat(kScreen, CV_8UC3, bgr);
}

cv::Scalar rgb(int r, int g, int b) {
  return cv::Scalar(b, g, r);
}

// A card's region around `badge` painted in one colour.
void paint_card(cv::Mat& frame, cv::Point badge, const cv::Scalar& colour) {
  frame(card_region(frame.size(), badge)).setTo(colour);
}

MatchResult match_at(cv::Point centre) {
  MatchResult match;
  match.found = true;
  match.center = centre;
  match.top_left = centre - cv::Point(18, 10);
  match.bottom_right = centre + cv::Point(18, 10);
  match.confidence = 0.9;
  return match;
}

std::vector<MatchResult> matches_at(const std::vector<cv::Point>& centres) {
  std::vector<MatchResult> matches;
  for (const auto& centre : centres)
    matches.push_back(match_at(centre));
  return matches;
}

std::vector<cv::Point> badges_of(const std::vector<Card>& cards) {
  std::vector<cv::Point> badges;
  for (const auto& card : cards)
    badges.push_back(card.badge);
  return badges;
}

TEST(TalismanCardsTest, RegionsAreCutToTheFrameAndAnEmptyOneFailsEveryTest) {
  EXPECT_EQ(card_region(kScreen, {900, 300}), cv::Rect(868, 238, 64, 70));
  EXPECT_EQ(card_region(kScreen, {10, 30}), cv::Rect(0, 0, 42, 38));
  EXPECT_EQ(card_region(kScreen, {1275, 715}), cv::Rect(1243, 653, 37, 67));
  const cv::Mat purple = screen(rgb(150, 60, 200));
  for (const cv::Point outside : {cv::Point(-40, 300), cv::Point(900, -9), cv::Point(1320, 300)}) {
    EXPECT_TRUE(card_region(kScreen, outside).empty());
    EXPECT_EQ(card_brightness(purple, outside), 0);
    EXPECT_FALSE(is_purple_card(purple, outside));
    EXPECT_FALSE(has_green_tick(screen(rgb(60, 200, 60)), outside));
  }
}

TEST(TalismanCardsTest, PurpleAndTickSharesHaveTheirThresholdsIncluded) {
  const cv::Point badge(900, 300);
  const cv::Rect region = card_region(kScreen, badge);  // 64 x 70 = 4480 pixels
  struct Case {
    int purple_rows;   // rows of 64 purple pixels
    int green_pixels;  // green pixels from the region's top-left, row by row
    bool purple;
    bool ticked;
  };
  // 13 rows are 0.186 of the region, 12 rows 0.171; 112 pixels are 0.025.
  for (const auto& c : {Case{13, 112, true, true}, Case{12, 111, false, false},
                        Case{70, 0, true, false}, Case{0, 4480, false, true}}) {
    SCOPED_TRACE(std::to_string(c.purple_rows) + " rows, " + std::to_string(c.green_pixels));
    cv::Mat frame = screen(rgb(60, 110, 210));  // blue: neither purple nor green
    frame(cv::Rect(region.x, region.y + region.height - c.purple_rows, 64, c.purple_rows))
        .setTo(rgb(160, 70, 210));
    for (int i = 0; i < c.green_pixels; ++i)
      frame.at<cv::Vec3b>(region.y + i / 64, region.x + i % 64) = cv::Vec3b(60, 200, 60);
    EXPECT_EQ(is_purple_card(frame, badge), c.purple);
    EXPECT_EQ(has_green_tick(frame, badge), c.ticked);
  }
  EXPECT_DOUBLE_EQ(card_brightness(screen(cv::Scalar(60, 60, 60)), badge), 60.0);
}

TEST(TalismanCardsTest, GridKeysRoundHalvesToEven) {
  struct Case {
    int value;
    int cell;
  };
  for (const auto& c : {Case{834, 70}, Case{846, 70}, Case{845, 70}, Case{847, 71}, Case{6, 0},
                        Case{18, 2}, Case{30, 2}, Case{42, 4}, Case{0, 0}, Case{11, 1}}) {
    EXPECT_EQ(grid_cell(c.value), c.cell) << c.value;
  }
  // Two badge matches 12 px apart on one row are one card; the first stays.
  EXPECT_EQ(one_per_grid_cell({{846, 300}, {834, 300}, {858, 300}}),
            (std::vector<cv::Point>{{846, 300}, {858, 300}}));
}

TEST(TalismanCardsTest, SpeedIconsAreKeptOncePerIconInsideTheListAndReachTheirNeighbours) {
  auto icon = [](cv::Point top_left) {
    MatchResult match;
    match.top_left = top_left;
    return match;
  };
  // Centres at top-left + (24, 26).
  const auto centres =
      speed_icon_centres({icon({800, 200}), icon({818, 218}), icon({700, 200}), icon({819, 200})});
  EXPECT_EQ(centres, (std::vector<cv::Point>{{824, 226}, {843, 226}}));
  const std::vector<cv::Point> one{{1000, 300}};
  EXPECT_TRUE(near_speed_icon({1045, 355}, one));
  EXPECT_TRUE(near_speed_icon({955, 245}, one));
  EXPECT_FALSE(near_speed_icon({1046, 300}, one));
  EXPECT_FALSE(near_speed_icon({1000, 244}, one));
  EXPECT_TRUE(in_card_list_area({820, 150}));
  EXPECT_TRUE(in_card_list_area({1240, 690}));
  EXPECT_FALSE(in_card_list_area({819, 300}));
  EXPECT_FALSE(in_card_list_area({1000, 691}));
}

TEST(TalismanCardsTest, TargetIsTheBrightestPurpleCardOfAtLeastSixty) {
  cv::Mat frame = screen();
  paint_card(frame, {870, 220}, rgb(87, 34, 116));    // grey 59: dim
  paint_card(frame, {970, 220}, rgb(88, 35, 118));    // grey 60
  paint_card(frame, {1070, 220}, rgb(150, 60, 200));  // grey 103, beside a speed icon
  paint_card(frame, {1170, 220}, rgb(60, 110, 210));  // blue
  paint_card(frame, {870, 350}, rgb(124, 49, 166));   // grey 85
  paint_card(frame, {700, 350}, rgb(150, 60, 200));   // outside the list
  const auto level =
      matches_at({{870, 220}, {970, 220}, {1070, 220}, {1170, 220}, {870, 350}, {700, 350}});
  const std::vector<cv::Point> icons{{1100, 200}};
  const auto cards = target_candidates(frame, level, icons);
  EXPECT_EQ(badges_of(cards), (std::vector<cv::Point>{{870, 350}, {970, 220}}));
  EXPECT_DOUBLE_EQ(cards.front().brightness, 85.0);
  EXPECT_TRUE(
      target_candidates(frame, level, {{900, 240}, {900, 370}, {1000, 240}, {1100, 200}}).empty());
}

TEST(TalismanCardsTest, MaterialsLeaveOutTheTargetTickedDuplicatesAndTheDim) {
  cv::Mat frame = screen();
  paint_card(frame, {870, 220}, rgb(150, 60, 200));             // the target
  paint_card(frame, {970, 220}, rgb(150, 60, 200));             // grey 103
  paint_card(frame, {1070, 220}, rgb(124, 49, 166));            // grey 85: 103 - 18, kept
  paint_card(frame, {1170, 220}, rgb(123, 49, 164));            // grey 84: below the cutoff
  paint_card(frame, {870, 350}, rgb(150, 60, 200));             // ticked below
  frame(cv::Rect(930, 288, 100, 70)).setTo(rgb(150, 60, 200));  // matched at x 978 and 990
  paint_card(frame, {1070, 350}, rgb(150, 60, 200));
  frame(cv::Rect(880, 300, 16, 16)).setTo(rgb(60, 200, 60));
  const std::vector<cv::Point> centres{{1070, 350}, {870, 220}, {897, 247}, {970, 220}, {1070, 220},
                                       {1170, 220}, {870, 350}, {990, 350}, {978, 350}};
  const auto cards = material_candidates(frame, matches_at(centres), {}, cv::Point(870, 220));
  // (897, 247) is within 28 px of the target on both axes: it is the target.
  // 990 / 12 = 82.5 and 978 / 12 = 81.5 share the key 82: the first match stays.
  EXPECT_EQ(badges_of(cards),
            (std::vector<cv::Point>{{1070, 350}, {970, 220}, {990, 350}, {1070, 220}}));
  // A match 29 px from the target is another card; without a target nothing is left out for it.
  const auto apart = material_candidates(frame, matches_at({{899, 220}}), {}, cv::Point(870, 220));
  EXPECT_EQ(badges_of(apart), (std::vector<cv::Point>{{899, 220}}));
  EXPECT_EQ(material_candidates(frame, matches_at({{870, 220}}), {}, std::nullopt).size(), 1u);

  cv::Mat dim = screen();
  paint_card(dim, {970, 220}, rgb(88, 35, 118));  // grey 60: the least a material may be
  paint_card(dim, {1070, 220}, rgb(87, 34, 116));
  EXPECT_EQ(badges_of(material_candidates(dim, matches_at({{970, 220}, {1070, 220}}), {}, {})),
            (std::vector<cv::Point>{{970, 220}}));
}

TEST(TalismanDarumaTest, TheRightDarumaIsLitAboveNinetyFiveAndFiveBrighterThanTheLeft) {
  struct Case {
    int right;
    int left;
    bool lit;
  };
  for (const auto& c : {Case{95, 60, false}, Case{96, 60, true}, Case{120, 115, false},
                        Case{121, 115, true}, Case{200, 210, false}}) {
    cv::Mat frame = screen(cv::Scalar(0, 0, 0));
    frame(cv::Rect(900, 210, 300, 270)).setTo(cv::Scalar::all(c.right));
    frame(cv::Rect(100, 210, 300, 270)).setTo(cv::Scalar::all(c.left));
    const auto means = daruma_brightness(frame);
    EXPECT_DOUBLE_EQ(means.right, c.right);
    EXPECT_DOUBLE_EQ(means.left, c.left);
    EXPECT_EQ(daruma_lit(means), c.lit) << c.right << " / " << c.left;
  }
  // The boxes end before column 1200 and row 480: what lies there is not counted.
  cv::Mat frame = screen(cv::Scalar(0, 0, 0));
  frame(cv::Rect(1200, 0, 80, 720)).setTo(cv::Scalar::all(255));
  frame(cv::Rect(0, 480, 1280, 240)).setTo(cv::Scalar::all(255));
  EXPECT_DOUBLE_EQ(daruma_brightness(frame).right, 0.0);
  EXPECT_THROW(daruma_brightness(cv::Mat(360, 640, CV_8UC3, cv::Scalar::all(0))),
               std::out_of_range);
}

}  // namespace
}  // namespace quillet::talisman
