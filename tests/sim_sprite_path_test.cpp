// Sprites that walk a round of places from capture to capture.
#include <gtest/gtest.h>

#include "adb/screenshot.h"
#include "image_recognition/image_recognizer.h"
#include "mouse/mouse_simulator.h"
#include "sim_session.h"
#include "support/print_capture.h"

namespace quillet {
namespace {

const char* const kWalking = R"({
  "start": "field",
  "scenes": {
    "field": {
      "background": {"seed": 5, "tone": [80, 90, 70]},
      "sprites": [{"template": "dreamland/enemy_small.png", "x": 100, "y": 200,
                   "path": [[0, 0], [300, 40], [600, 0]], "tap": "hit"}]
    },
    "hit": {}
  }
})";

TEST(SimSpritePathTest, ASpriteStandsAtEachPlaceOfItsPathInTurnAndAnswersTapsAtAll) {
  auto session = sim::make_sim_session(sim::parse_scenario(kWalking));
  Screenshot screenshot("adb", std::nullopt, std::nullopt, session.runtime);
  ImageRecognizer recognizer("assets/templates/dreamland");
  std::vector<cv::Point> seen;
  for (int look = 0; look < 4; ++look) {
    auto found = recognizer.recognize(screenshot.capture_frame(), "enemy_small.png", 0.9);
    ASSERT_TRUE(found);
    seen.push_back(found->top_left);
  }
  EXPECT_EQ(seen, (std::vector<cv::Point>{{100, 200}, {400, 240}, {700, 200}, {100, 200}}));
  MouseSimulator mouse("adb", std::nullopt, std::nullopt, session.runtime);
  mouse.click(20, 20);  // on none of the places
  EXPECT_EQ(session.device->current_scene(), "field");
  mouse.click(720, 220);  // the third place
  EXPECT_EQ(session.device->current_scene(), "hit");
}

TEST(SimSpritePathTest, APathIsAListOfWholePixelSteps) {
  for (const char* path : {"[]", "[[1]]", "[[1.5, 2]]", "\"east\"", "[[3000000000, 0]]"}) {
    std::string text = kWalking;
    text.replace(text.find("[[0, 0], [300, 40], [600, 0]]"), 29, path);
    EXPECT_THROW(sim::parse_scenario(text), std::runtime_error) << path;
  }
}

}  // namespace
}  // namespace quillet
