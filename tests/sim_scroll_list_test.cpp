// The simulated game's scrolling avatar lists: how far a counter scrolls
// them, that entering their scene brings them back to the top, and what a
// scenario may not say about them.
#include <gtest/gtest.h>

#include "scenario.h"
#include "scene_renderer.h"
#include "sim_session.h"

namespace quillet::sim {
namespace {

const char* const kScrollListScenario = R"({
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
  const auto scenario = parse_scenario(kScrollListScenario);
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
  auto session = make_sim_session(parse_scenario(kScrollListScenario));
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

TEST(SimScrollListTest, AListWithoutColumnsOrWithNumbersBeyondAnIntIsRefused) {
  struct Edit {
    const char* from;
    const char* to;
    const char* error;
  };
  const Edit edits[] = {
      {"\"columns\": 4", "\"columns\": 0", "a list needs columns >= 1"},
      {"\"step\": 150", "\"step\": 4.8e119", "number out of range"},
      {"\"cell\": [80, 80]", "\"cell\": [80, 1e300]", "number out of range"},
      {"[100, 100, 600, 300], \"step\"", "[100, 100, 3e9, 300], \"step\"", "number out of range"},
      {"\"bottom_margin\": 20", "\"bottom_margin\": 20, \"seed\": -1", "number out of range"},
      {"\"bottom_margin\": 20",
       "\"bottom_margin\": 20, \"labels\": [{\"index\": 1e40, \"text\": \"1\"}]",
       "number out of range"},
  };
  for (const auto& edit : edits) {
    std::string text = kScrollListScenario;
    text.replace(text.find(edit.from), std::string(edit.from).size(), edit.to);
    try {
      parse_scenario(text);
      ADD_FAILURE() << "accepted: " << edit.to;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(edit.error), std::string::npos) << error.what();
    }
  }
}

TEST(SimScrollListTest, AHugeStepStopsAtTheBottomInsteadOfOverflowing) {
  std::string text = kScrollListScenario;
  const std::string step = "\"step\": 150";
  text.replace(text.find(step), step.size(), "\"step\": 2000000000");
  const auto scenario = parse_scenario(text);
  EXPECT_EQ(scenario.scenes.at("list").lists.at(0).offset(5), 180);
}

}  // namespace
}  // namespace quillet::sim
