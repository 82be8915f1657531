#include <gtest/gtest.h>

#include "gestures.h"
#include "sim_session.h"

namespace quillet {
namespace {

using sim::SwipeRegion;

TEST(SimGesturesTest, SwipeRegionNeedsItsStartDirectionAndDistance) {
  const SwipeRegion left{{200, 200, 880, 300}, "left", 200, "next", {}, std::nullopt};
  const SwipeRegion up{{0, 400, 1280, 320}, "up", 100, "next", {}, std::nullopt};
  struct Case {
    const SwipeRegion& region;
    double x1, y1, x2, y2;
    bool matches;
  };
  const Case cases[] = {
      {left, 640, 360, 400, 360, true},    // the survival map's swipe
      {left, 640, 360, 440, 360, true},    // exactly the distance
      {left, 640, 360, 441, 360, false},   // short of it
      {left, 640, 360, 880, 360, false},   // the other way
      {left, 100, 360, -200, 360, false},  // begins outside
      {left, 640, 300, 380, 600, false},   // more across than along
      {up, 640, 600, 640, 450, true},     {up, 640, 450, 640, 600, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sim::swipe_matches(c.region, c.x1, c.y1, c.x2, c.y2), c.matches)
        << c.region.direction << " " << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
  }
  EXPECT_TRUE(sim::is_swipe_direction("down"));
  EXPECT_FALSE(sim::is_swipe_direction("sideways"));
}

const char* const kGesturesScenario = R"({
  "start": "map",
  "scenes": {
    "map": {"swipes": [
      {"from": [0, 0, 1280, 720], "direction": "left", "distance": 200, "goto": "map_2",
       "add": {"pages": 1}}]},
    "map_2": {"texts": [{"text": "a b;c", "goto": "unlocked"}]},
    "unlocked": {}
  }
})";

TEST(SimGesturesTest, SwipesAndTypedTextMoveTheSceneThroughTheDeviceShell) {
  auto session = sim::make_sim_session(sim::parse_scenario(kGesturesScenario));
  auto& device = *session.device;
  device.shell("input swipe 640 360 500 360 300");  // too short: stays
  EXPECT_EQ(device.current_scene(), "map");
  device.shell("input swipe 640 360 400 360 500");
  EXPECT_EQ(device.current_scene(), "map_2");
  EXPECT_EQ(device.counter("pages"), 1);
  device.shell("input text 'a b'");  // a wrong text is typed and changes nothing
  EXPECT_EQ(device.current_scene(), "map_2");
  device.shell("input text 'a b;c'");
  EXPECT_EQ(device.current_scene(), "unlocked");
  EXPECT_EQ(device.typed_text(), "a ba b;c");
}

TEST(SimGesturesTest, ScenarioWithAnUnknownSwipeDirectionOrTargetIsRefused) {
  EXPECT_THROW(sim::parse_scenario(R"({"scenes": {"a": {"swipes": [
      {"from": [0, 0, 9, 9], "direction": "sideways", "goto": "a"}]}}})"),
               std::runtime_error);
  EXPECT_THROW(sim::parse_scenario(R"({"scenes": {"a": {"texts": [{"text": "x", "goto": "b"}]}}})"),
               std::runtime_error);
}

}  // namespace
}  // namespace quillet
