// The simulated game's scrolling avatar lists: how far a counter scrolls
// them, that entering their scene brings them back to the top, and what a
// scenario may not say about them.
#include <gtest/gtest.h>

#include "scenario.h"
#include "scene_renderer.h"
#include "sim_session.h"

namespace quillet::sim {
namespace {

const char* const kScenario = R"({
  "start": "list",
  "scenes": {
    "list": {
      "lists": [{"rect": [100, 100, 600, 300], "step": 150, "count": 14, "columns": 4,
                 "cell": [80, 80], "pitch": [120, 120], "origin": [20, 20],
                 "bottom_margin": 20}],
      "swipes": [{"from": [100, 100, 600, 300], "direction": "up", "distance": 100,
                  "add": {"scroll": 1}}],
      "taps": [{"rect": [0, 0, 50, 50], "goto": "other"}]
    },
    "other": {"taps": [{"rect": [0, 0, 50, 50], "goto": "list"}]}
  }
})";

TEST(SimScrollListTest, ACounterScrollsTheListUntilItsLastRowShows) {
  const auto scenario = parse_scenario(kScenario);
  const ScrollList& list = scenario.scenes.at("list").lists.at(0);
  // Four rows: 20 + 3 x 120 + 80 + 20 = 480 high, 180 more than the list shows.
  EXPECT_EQ(list.offset(0), 0);
  EXPECT_EQ(list.offset(1), 150);
  EXPECT_EQ(list.offset(2), 180);
  EXPECT_EQ(list.offset(9), 180);
  EXPECT_EQ(list.offset(-3), 0);

  SceneRenderer renderer(800, 500, "");
  const cv::Mat top = renderer.frame(scenario.scenes.at("list"), {{"scroll", 0}}).clone();
  const cv::Mat end = renderer.frame(scenario.scenes.at("list"), {{"scroll", 2}}).clone();
  const cv::Mat past = renderer.frame(scenario.scenes.at("list"), {{"scroll", 5}}).clone();
  EXPECT_GT(cv::norm(top, end, cv::NORM_L1), 0);
  EXPECT_EQ(cv::norm(end, past, cv::NORM_L1), 0);
  EXPECT_EQ(renderer.renders(), 2);  // scrolled no further: the same picture
  // Outside its rectangle the list draws nothing.
  EXPECT_EQ(cv::norm(top(cv::Rect(0, 0, 100, 500)), end(cv::Rect(0, 0, 100, 500)), cv::NORM_L1), 0);
}

TEST(SimScrollListTest, EnteringTheSceneBringsTheListBackToItsTop) {
  auto session = make_sim_session(parse_scenario(kScenario));
  auto& device = *session.device;
  device.shell("input swipe 400 350 400 150 300");
  device.shell("input swipe 400 350 400 150 300");
  EXPECT_EQ(device.counter("scroll"), 2);
  device.shell("input tap 10 10");
  EXPECT_EQ(device.current_scene(), "other");
  device.shell("input tap 10 10");
  EXPECT_EQ(device.current_scene(), "list");
  EXPECT_EQ(device.counter("scroll"), 0);
}

TEST(SimScrollListTest, AListWithoutColumnsIsRefused) {
  std::string text = kScenario;
  text.replace(text.find("\"columns\": 4"), 12, "\"columns\": 0");
  EXPECT_THROW(parse_scenario(text), std::runtime_error);
}

}  // namespace
}  // namespace quillet::sim
