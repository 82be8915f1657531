#include "scripts/talisman/talisman_cards.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include <opencv2/imgproc.hpp>

namespace quillet::talisman {

namespace {

constexpr double kPurpleShare = 0.18;
constexpr double kTickShare = 0.025;
constexpr double kLeastBrightness = 60;
constexpr double kMaterialBrightnessSpread = 18;
constexpr int kIconReach = 18;
constexpr int kTargetReach = 28;
const cv::Point kIconCentreOffset{24, 26};

// Share of the region's pixels inside an HSV range.
double hsv_share(const cv::Mat& frame, cv::Point badge, const cv::Scalar& low,
                 const cv::Scalar& high) {
  const cv::Rect region = card_region(frame.size(), badge);
  if (region.empty())
    return 0;
  cv::Mat hsv, inside;
  cv::cvtColor(frame(region), hsv, cv::COLOR_BGR2HSV);
  cv::inRange(hsv, low, high, inside);
  return static_cast<double>(cv::countNonZero(inside)) / static_cast<double>(region.area());
}

// Badge centres inside the list that are purple and not beside a speed icon,
// each with its card's brightness, in the matcher's order.
std::vector<Card> purple_cards(const cv::Mat& frame, const std::vector<MatchResult>& level_matches,
                               const std::vector<cv::Point>& icon_centres) {
  std::vector<Card> cards;
  for (const auto& match : level_matches) {
    const cv::Point badge = match.center;
    if (!in_card_list_area(badge) || near_speed_icon(badge, icon_centres) ||
        !is_purple_card(frame, badge))
      continue;
    cards.push_back({badge, card_brightness(frame, badge)});
  }
  return cards;
}

void brightest_first(std::vector<Card>& cards) {
  std::stable_sort(cards.begin(), cards.end(),
                   [](const Card& a, const Card& b) { return a.brightness > b.brightness; });
}

}  // namespace

cv::Rect card_region(cv::Size frame, cv::Point badge) {
  const int left = std::max(0, badge.x - 32);
  const int right = std::min(frame.width, badge.x + 32);
  const int top = std::max(0, badge.y - 62);
  const int bottom = std::min(frame.height, badge.y + 8);
  if (right <= left || bottom <= top)
    return {};
  return {left, top, right - left, bottom - top};
}

double purple_share(const cv::Mat& frame, cv::Point badge) {
  return hsv_share(frame, badge, cv::Scalar(125, 55, 45), cv::Scalar(175, 255, 255));
}

bool is_purple_card(const cv::Mat& frame, cv::Point badge) {
  return purple_share(frame, badge) >= kPurpleShare;
}

double card_brightness(const cv::Mat& frame, cv::Point badge) {
  const cv::Rect region = card_region(frame.size(), badge);
  if (region.empty())
    return 0;
  cv::Mat grey;
  cv::cvtColor(frame(region), grey, cv::COLOR_BGR2GRAY);
  return cv::mean(grey)[0];
}

bool has_green_tick(const cv::Mat& frame, cv::Point badge) {
  return hsv_share(frame, badge, cv::Scalar(35, 70, 70), cv::Scalar(90, 255, 255)) >= kTickShare;
}

bool in_card_list_area(cv::Point centre) {
  return centre.x >= 820 && centre.x <= 1240 && centre.y >= 150 && centre.y <= 690;
}

bool within(cv::Point a, cv::Point b, int reach) {
  return std::abs(a.x - b.x) <= reach && std::abs(a.y - b.y) <= reach;
}

std::vector<cv::Point> speed_icon_centres(const std::vector<MatchResult>& icon_matches) {
  std::vector<cv::Point> kept;
  for (const auto& match : icon_matches) {
    const cv::Point centre = match.top_left + kIconCentreOffset;
    if (!in_card_list_area(centre))
      continue;
    if (std::none_of(kept.begin(), kept.end(),
                     [&](const cv::Point& k) { return within(k, centre, kIconReach); }))
      kept.push_back(centre);
  }
  return kept;
}

bool near_speed_icon(cv::Point badge, const std::vector<cv::Point>& icon_centres) {
  return std::any_of(icon_centres.begin(), icon_centres.end(), [&](const cv::Point& icon) {
    return std::abs(badge.x - icon.x) <= 45 && std::abs(badge.y - icon.y) <= 55;
  });
}

int grid_cell(int value) {
  // Exact in integers: value / 12 is a half exactly when value % 12 is 6.
  const int floor = static_cast<int>(std::floor(value / 12.0));
  const int rest = value - floor * 12;
  if (rest < 6)
    return floor;
  if (rest > 6)
    return floor + 1;
  return floor % 2 == 0 ? floor : floor + 1;
}

std::vector<cv::Point> one_per_grid_cell(const std::vector<cv::Point>& points) {
  std::set<std::pair<int, int>> seen;
  std::vector<cv::Point> kept;
  for (const auto& point : points) {
    if (seen.insert({grid_cell(point.x), grid_cell(point.y)}).second)
      kept.push_back(point);
  }
  return kept;
}

std::vector<Card> target_candidates(const cv::Mat& frame,
                                    const std::vector<MatchResult>& level_matches,
                                    const std::vector<cv::Point>& icon_centres) {
  auto cards = purple_cards(frame, level_matches, icon_centres);
  cards.erase(std::remove_if(cards.begin(), cards.end(),
                             [](const Card& c) { return c.brightness < kLeastBrightness; }),
              cards.end());
  brightest_first(cards);
  return cards;
}

std::vector<Card> material_candidates(const cv::Mat& frame,
                                      const std::vector<MatchResult>& level_matches,
                                      const std::vector<cv::Point>& icon_centres,
                                      const std::optional<cv::Point>& target) {
  std::vector<Card> unticked;
  for (const auto& card : purple_cards(frame, level_matches, icon_centres)) {
    if (!has_green_tick(frame, card.badge))
      unticked.push_back(card);
  }
  std::vector<cv::Point> badges;
  for (const auto& card : unticked)
    badges.push_back(card.badge);
  const auto distinct = one_per_grid_cell(badges);
  std::vector<Card> cards;
  for (const auto& card : unticked) {
    const bool first_of_cell =
        std::find(distinct.begin(), distinct.end(), card.badge) != distinct.end();
    const bool is_target = target && within(card.badge, *target, kTargetReach);
    if (first_of_cell && !is_target)
      cards.push_back(card);
  }
  if (cards.empty())
    return cards;
  const double brightest =
      std::max_element(cards.begin(), cards.end(), [](const Card& a, const Card& b) {
        return a.brightness < b.brightness;
      })->brightness;
  const double cutoff = std::max(kLeastBrightness, brightest - kMaterialBrightnessSpread);
  cards.erase(std::remove_if(cards.begin(), cards.end(),
                             [&](const Card& c) { return c.brightness < cutoff; }),
              cards.end());
  brightest_first(cards);
  return cards;
}

}  // namespace quillet::talisman
