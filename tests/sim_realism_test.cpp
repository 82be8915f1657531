// The simulated game's roughness: sprites that wobble from capture to
// capture, outcomes that rest on the player's input, and slow commands that
// land after their caller gave up.
#include <gtest/gtest.h>

#include <set>

#include "adb/screenshot.h"
#include "image_recognition/image_conversion.h"
#include "image_recognition/image_recognizer.h"
#include "mouse/mouse_simulator.h"
#include "sim_session.h"
#include "support/print_capture.h"

namespace quillet {
namespace {

// One scene with the ready screen's sprite at (510, 40), moved by a tap.
sim::SimSession one_sprite(const std::string& sprite_extra, const std::string& scene_extra = "",
                           const std::string& root_extra = "") {
  return sim::make_sim_session(sim::parse_scenario(R"({)" + root_extra + R"(
    "start": "ready",
    "scenes": {
      "ready": {
        "background": {"seed": 3, "tone": [110, 90, 70]},
        "sprites": [{"template": "jjc/jjc_ready.png", "x": 510, "y": 40)" +
                                                   sprite_extra + R"(}],
        "taps": [{"rect": [0, 600, 200, 120], "goto": "matching"}])" +
                                                   scene_extra + R"(
      },
      "matching": {"background": {"seed": 4}},
      "lost": {"background": {"seed": 5}}
    }})"));
}

std::optional<MatchResult> best(const cv::Mat& frame) {
  ImageRecognizer jjc("assets/templates/jjc");
  return jjc.match_template(frame, jjc.load_template("jjc_ready.png"), -1);
}

TEST(SimJitterTest, EachCaptureMovesAndRelightsTheSpriteAndThePicturesRepeat) {
  auto session = one_sprite(R"(, "jitter": {"seed": 5, "move": 2, "brightness": 14, "frames": 4})");
  Screenshot shot("adb", std::nullopt, {}, session.runtime);
  std::vector<cv::Mat> frames;
  for (int i = 0; i < 8; ++i)
    frames.push_back(*pil_to_cv2(shot.capture_to_memory()));
  std::set<std::pair<int, int>> places;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    auto found = best(frames[i]);
    ASSERT_TRUE(found);
    EXPECT_LT(found->confidence, 0.999);  // never a pixel-perfect tie
    EXPECT_GT(found->confidence, 0.9);    // still plainly the sprite
    EXPECT_LE(std::abs(found->top_left.x - 510), 2);
    EXPECT_LE(std::abs(found->top_left.y - 40), 2);
    places.insert({found->top_left.x, found->top_left.y});
    EXPECT_GT(cv::norm(frames[i], frames[(i + 1) % 4], cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(frames[i], frames[i + 4], cv::NORM_INF), 0);  // seeded: it repeats
  }
  EXPECT_GE(places.size(), 2u);
  EXPECT_EQ(session.device->renderer().encodes(), 4);
}

TEST(SimJitterTest, AScenarioWideJitterReachesSpritesWithoutTheirOwn) {
  auto plain = one_sprite("");
  auto rough = one_sprite("", "", R"("jitter": {"seed": 2, "brightness": 10},)");
  for (auto* session : {&plain, &rough}) {
    Screenshot shot("adb", std::nullopt, {}, session->runtime);
    const auto found = best(*pil_to_cv2(shot.capture_to_memory()));
    ASSERT_TRUE(found);
    if (session == &plain) {
      EXPECT_GT(found->confidence, 0.999);
    } else {
      EXPECT_LT(found->confidence, 0.999);
    }
  }
}

TEST(SimOutcomeTest, ATimerOutcomeRestsOnAnInputHavingArrived) {
  struct Case {
    const char* name;
    bool tap;
    const char* scene;
  };
  for (const Case& c :
       {Case{"no input", false, "lost"}, Case{"a tap anywhere", true, "matching"}}) {
    SCOPED_TRACE(c.name);
    auto session = one_sprite("", R"(,
        "timer": {"after": 30, "goto": "matching", "without_input": "lost"})");
    if (c.tap)
      MouseSimulator("adb", std::nullopt, {}, session.runtime).click(900, 300);  // no region
    EXPECT_EQ(session.device->current_scene(), "ready");
    session.clock->sleep(31);
    EXPECT_EQ(session.device->current_scene(), c.scene);
  }
}

TEST(SimOutcomeTest, AScreenShownForSomeCapturesIsLeftAfterTheLastWhateverTheTime) {
  auto session = one_sprite("", R"(,
      "after_captures": {"captures": 2, "goto": "matching"},
      "timer": {"after": 600, "goto": "lost"})");
  Screenshot shot("adb", std::nullopt, {}, session.runtime);
  session.device->with_faults([](sim::Faults& f) { f.failing_captures = 1; });
  testing::PrintCapture printed;
  EXPECT_FALSE(shot.capture_frame());  // a failed capture does not count
  session.clock->sleep(100);
  ASSERT_TRUE(shot.capture_frame());
  EXPECT_EQ(session.device->current_scene(), "ready");
  session.clock->sleep(0.01);
  auto last = shot.capture_frame();
  ASSERT_TRUE(last);
  EXPECT_GE(best(*last)->confidence, 0.99);  // the second capture still shows the scene
  EXPECT_EQ(session.device->current_scene(), "matching");
  EXPECT_THROW(sim::parse_scenario(R"({"start": "a", "scenes": {"a":
      {"after_captures": {"captures": 0, "goto": "a"}}}})"),
               std::runtime_error);
}

TEST(SimSlowCommandTest, ALateCommandLandsAfterItsCallerGaveUp) {
  for (bool late : {false, true}) {
    SCOPED_TRACE(late ? "late" : "dropped");
    auto session = one_sprite("");
    session.device->with_faults([late](sim::Faults& f) {
      f.slow.push_back({"input tap", 25, 1, late});
    });
    testing::PrintCapture printed;
    MouseSimulator mouse("adb", std::nullopt, {}, session.runtime);
    const double before = session.clock->monotonic();
    EXPECT_FALSE(mouse.click(100, 650));  // the caller's bound cuts it
    EXPECT_DOUBLE_EQ(session.clock->monotonic() - before, 20.0);
    EXPECT_EQ(session.device->current_scene(), "ready");
    session.clock->sleep(6);
    EXPECT_EQ(session.device->current_scene(), late ? "matching" : "ready");
    const auto events = session.device->events();
    ASSERT_EQ(events.size(), late ? 1u : 0u);
    if (late) {
      EXPECT_NEAR(events[0].time, 25.05, 0.01);  // when its 25 seconds were up
    }
  }
}

}  // namespace
}  // namespace quillet
