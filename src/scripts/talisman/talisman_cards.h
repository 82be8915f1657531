#pragma once

#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "image_recognition/match_result.h"

namespace quillet::talisman {

// The bag's cards, each known by the centre of its level-1 badge; every test
// reads the card's region of the frame above and around the badge.

// Columns x-32 to x+32 and rows y-62 to y+8 (ends exclusive), cut to the
// frame; may be empty near the frame's edge.
cv::Rect card_region(cv::Size frame, cv::Point badge);
// Share of the region's pixels in the purple HSV range; 0 for an empty region.
double purple_share(const cv::Mat& frame, cv::Point badge);
bool is_purple_card(const cv::Mat& frame, cv::Point badge);
// The region's mean grey; 0 for an empty region.
double card_brightness(const cv::Mat& frame, cv::Point badge);
// A card already chosen as material carries a green tick.
bool has_green_tick(const cv::Mat& frame, cv::Point badge);

// Whether a badge centre lies in the scrolling list of cards.
bool in_card_list_area(cv::Point centre);

// The speed-talisman icons from the icon's matches (best first): one centre
// per icon inside the list, neighbours within 18 px of a kept one dropped.
std::vector<cv::Point> speed_icon_centres(const std::vector<MatchResult>& icon_matches);
bool near_speed_icon(cv::Point badge, const std::vector<cv::Point>& icon_centres);

// `value` / 12 rounded to the nearest integer, halves to the even one.
int grid_cell(int value);
// The first point (in the order given) of each 12-px grid cell.
std::vector<cv::Point> one_per_grid_cell(const std::vector<cv::Point>& points);

struct Card {
  cv::Point badge;
  double brightness = 0;
};

// Cards that may be the upgrade target: purple, level 1, at least 60 bright,
// not beside a speed icon; brightest first (ties in the matcher's order).
std::vector<Card> target_candidates(const cv::Mat& frame,
                                    const std::vector<MatchResult>& level_matches,
                                    const std::vector<cv::Point>& icon_centres);

// Cards that may be fed to the target: purple, level 1, not beside a speed
// icon, not ticked, one per grid cell, not the target itself (28 px), and no
// dimmer than the brightest of them by more than 18 nor below 60; brightest
// first.
std::vector<Card> material_candidates(const cv::Mat& frame,
                                      const std::vector<MatchResult>& level_matches,
                                      const std::vector<cv::Point>& icon_centres,
                                      const std::optional<cv::Point>& target);

// Whether two points lie within `reach` px of each other on both axes.
bool within(cv::Point a, cv::Point b, int reach);

}  // namespace quillet::talisman
