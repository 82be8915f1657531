// Scenario features of the simulated game: scenes that extend others, popups
// that show at their time whatever the scene, the way back to the scene
// before, and the wall-clock time the virtual clock starts at.
#include <gtest/gtest.h>

#include "sim_session.h"
#include "utils/local_time.h"

namespace quillet {
namespace {

sim::SimSession session_of(const std::string& json) {
  return sim::make_sim_session(sim::parse_scenario(json));
}

const char* const kBased = R"({
  "start": "page",
  "scenes": {
    "base": {
      "background": {"seed": 3, "tone": [10, 20, 30]},
      "sprites": [{"template": "menu/zhanli.png", "x": 10, "y": 10}],
      "taps": [{"rect": [0, 0, 50, 50], "goto": "other"}],
      "keys": {"4": "other", "66": "other"},
      "timer": {"after": 5, "goto": "other"}
    },
    "page": {
      "extends": "base",
      "background": {"seed": 4, "tone": [40, 50, 60]},
      "sprites": [{"template": "menu/recruit.png", "x": 300, "y": 300, "tap": "other"}],
      "taps": [{"rect": [100, 100, 50, 50], "goto": "base"}],
      "keys": {"66": "base"}
    },
    "deeper": {"extends": "page", "timer": {"after": 1, "goto": "base"}},
    "other": {}
  }
})";

TEST(SimScenarioFeaturesTest, AScenePutsItsOwnPartsAfterItsBasesAndOverridesTheRest) {
  const auto scenario = sim::parse_scenario(kBased);
  const auto& page = scenario.scenes.at("page");
  ASSERT_EQ(page.sprites.size(), 2u);
  EXPECT_EQ(page.sprites[0].templ, "menu/zhanli.png");
  EXPECT_EQ(page.sprites[1].templ, "menu/recruit.png");
  ASSERT_EQ(page.taps.size(), 2u);
  EXPECT_EQ(page.taps[0].target, "other");
  EXPECT_EQ(page.taps[1].target, "base");
  EXPECT_EQ(page.keys, (std::map<std::string, std::string>{{"4", "other"}, {"66", "base"}}));
  EXPECT_EQ(page.background_seed, 4u);
  ASSERT_TRUE(page.timer);
  EXPECT_EQ(page.timer->after, 5);  // inherited
  const auto& deeper = scenario.scenes.at("deeper");
  EXPECT_EQ(deeper.sprites.size(), 2u);
  EXPECT_EQ(deeper.timer->after, 1);
  EXPECT_EQ(deeper.timer->target, "base");
}

TEST(SimScenarioFeaturesTest, BrokenInheritanceIsNamed) {
  struct Case {
    const char* json;
    const char* named;
  };
  const Case cases[] = {
      {R"({"scenes": {"a": {"extends": "missing"}}})", "missing"},
      {R"({"scenes": {"a": {"extends": "b"}, "b": {"extends": "a"}}})", "circle"},
      {R"({"scenes": {"a": {}}, "popups": [{"at": 1, "goto": "nowhere"}]})", "nowhere"},
      {R"({"scenes": {"a": {}}, "start_time": "tomorrow"})", "start_time"},
  };
  for (const auto& c : cases) {
    try {
      sim::parse_scenario(c.json);
      ADD_FAILURE() << c.json;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
  }
}

const char* const kPopups = R"({
  "start": "a",
  "start_time": "2026-12-14T23:00:00",
  "popups": [{"at": 12, "goto": "dialog"}, {"at": 4, "goto": "dialog"}],
  "scenes": {
    "a": {"timer": {"after": 3, "goto": "b"}},
    "b": {"taps": [{"rect": [0, 0, 100, 100], "goto": "c"}]},
    "c": {"taps": [{"rect": [0, 0, 100, 100], "goto": "<back"}]},
    "dialog": {"taps": [{"rect": [0, 0, 100, 100], "goto": "<back"}]}
  }
})";

TEST(SimScenarioFeaturesTest, PopupsShowAtTheirTimeAndBackReturnsToTheSceneBefore) {
  auto session = session_of(kPopups);
  auto& device = *session.device;
  auto& clock = *session.clock;
  EXPECT_EQ(format_local_iso(clock.now()), "2026-12-14T23:00:00");
  clock.sleep(3.5);
  EXPECT_EQ(device.current_scene(), "b");
  clock.sleep(1.0);  // the popup of second 4 shows over b
  EXPECT_EQ(device.current_scene(), "dialog");
  device.shell("input tap 10 10");
  EXPECT_EQ(device.current_scene(), "b");
  device.shell("input tap 10 10");
  EXPECT_EQ(device.current_scene(), "c");
  clock.sleep(8.0);  // second 12: over c this time
  EXPECT_EQ(device.current_scene(), "dialog");
  device.shell("input tap 10 10");
  EXPECT_EQ(device.current_scene(), "c");
  device.shell("input tap 10 10");  // and c itself goes back to b
  EXPECT_EQ(device.current_scene(), "b");
  EXPECT_EQ(format_local_iso(clock.now()), "2026-12-14T23:00:12");
}

TEST(SimScenarioFeaturesTest, APopupDueBeforeATimerComesFirst) {
  auto session = session_of(R"({
    "start": "a",
    "popups": [{"at": 2, "goto": "dialog"}],
    "scenes": {
      "a": {"timer": {"after": 3, "goto": "b"}},
      "b": {},
      "dialog": {"timer": {"after": 5, "goto": "<back"}}
    }
  })");
  session.clock->sleep(10);
  // The dialog came at 2, went back to a at 7, whose timer led to b at 10.
  EXPECT_EQ(session.device->current_scene(), "b");
  session.clock->sleep(100);
  EXPECT_EQ(session.device->current_scene(), "b");
}

}  // namespace
}  // namespace quillet
