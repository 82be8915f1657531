// What the dreamland explorer reads off single screens of the simulated
// game: targets over five looks at sprites that move, and the buff choice.
#include <gtest/gtest.h>

#include "adb/screenshot.h"
#include "scripts/dreamland/dreamland_buffs.h"
#include "scripts/dreamland/dreamland_script.h"
#include "support/trial_fixture.h"

namespace quillet {
namespace {

using DreamRun = testing::TrialRun<DreamlandScript>;
using Lines = std::vector<std::string>;
using Kind = DreamlandTarget::Kind;

sim::Sprite sprite(const std::string& name, int x, int y, sim::SpritePath path = {}) {
  sim::Sprite s;
  s.templ = "dreamland/" + name;
  s.x = x;
  s.y = y;
  s.path = std::move(path);
  return s;
}

// One scene of the shipped scenario with other sprites; the script runs on it.
struct OnScreen {
  OnScreen(const std::string& scene, std::vector<sim::Sprite> sprites,
           std::vector<sim::Fill> fills = {})
      : run([&] {
          auto scenario = testing::trial_scenario("dreamland.json");
          scenario.start = scene;
          scenario.scenes[scene].sprites = std::move(sprites);
          scenario.scenes[scene].fills = std::move(fills);
          return scenario;
        }()) {
    run.make();
    run.script->running = true;
  }
  DreamRun run;
};

// Far off the screen: the step of a path on which the sprite does not show.
const cv::Point kAway{-4000, 0};

TEST(DreamlandScreensTest, MatchesCloserThanTwentyPixelsOnBothAxesAreOneTarget) {
  struct Case {
    std::string name;
    std::vector<sim::Sprite> sprites;
    std::string counted;
    std::vector<std::pair<int, int>> enemies;  // centres, in the order they are fought
  };
  const std::vector<Case> cases = {
      {"19 px on both axes",
       {sprite("enemy_small.png", 400, 300, {{0, 0}, {19, 19}})},
       "识别: 1敌 0营",
       {{459, 359}}},
      {"20 px across",
       {sprite("enemy_small.png", 400, 300, {{0, 0}, {20, 0}})},
       "识别: 2敌 0营",
       {{440, 340}, {460, 340}}},
      {"20 px down",
       {sprite("enemy_small.png", 400, 300, {{0, 20}, {0, 0}})},
       "识别: 2敌 0营",
       {{440, 340}, {440, 360}}},
      // Equal x keeps the order of discovery: the boss's template is searched first.
      {"five places, two kinds, left to right",
       {sprite("enemy_now.png", 700, 200, {{0, 0}, {-300, 0}, {0, 0}, {200, 100}, {0, 0}}),
        sprite("enemy_boss.png", 394, 500)},
       "识别: 4敌 0营",
       {{442, 548}, {442, 242}, {742, 242}, {942, 342}}},
      {"a camp where an enemy was found",
       {sprite("enemy_boss.png", 600, 300, {{0, 0}, kAway}),
        sprite("camp.png", 593, 303, {kAway, {0, 0}}), sprite("camp.png", 100, 500)},
       "识别: 1敌 1营",
       {{648, 348}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OnScreen screen("blank", c.sprites);
    const FloorPlan plan = screen.run.script->_recognize_targets();
    EXPECT_EQ(screen.run.lines(), Lines{c.counted});
    std::vector<std::pair<int, int>> enemies;
    for (const auto& enemy : plan.enemies)
      enemies.emplace_back(enemy.x, enemy.y);
    EXPECT_EQ(enemies, c.enemies);
    EXPECT_EQ(screen.run.session.device->record().size(), 20u);  // five looks per template
  }
}

sim::Fill other_buff(int x, int y) {
  sim::Fill fill;
  fill.kind = sim::Fill::Kind::kCircle;
  fill.rect = {x - 35, y - 35, 70, 70};
  fill.colour = cv::Scalar(90, 170, 200);
  return fill;
}

sim::Sprite buff_at(int n, int centre_x, int centre_y, int noise = 0) {
  auto s = sprite("buff_" + std::to_string(n) + ".png", centre_x - 35, centre_y - 35);
  s.noise = noise;
  return s;
}

TEST(DreamlandScreensTest, TheBuffChoiceTakesTheCoreBuffAndGivesUpANonCoreOne) {
  const sim::Sprite tag = sprite("event_buff_tag.png", 510, 40);
  const sim::Sprite full = sprite("event_buff_full.png", 900, 420);  // centre (990, 448)
  const sim::Sprite get1 = sprite("event_buff_get1.png", 990, 547);
  const sim::Sprite get2 = sprite("event_buff_get2.png", 990, 547);
  struct Case {
    std::string name;
    std::vector<sim::Sprite> sprites;
    std::vector<sim::Fill> fills;
    Lines taps;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"a free slot and a core buff second on offer",
       {tag, buff_at(3, 760, 310), get1},
       {other_buff(760, 220)},
       {"760,310", "1065,575"},
       "识别到event_buff_get1.png，点击获取增益"},
      {"a free slot and no core buff",
       {tag, get1},
       {other_buff(760, 220), other_buff(760, 310)},
       {"760,220", "1065,575"},
       "未识别到核心增益，选择右侧第一个增益"},
      {"no take button: the fixed point",
       {tag},
       {other_buff(760, 220)},
       {"760,220", "1065,575"},
       "未识别到按钮，使用坐标点击"},
      {"full and no core buff",
       {tag, full, buff_at(1, 225, 220), get2},
       {other_buff(760, 220), other_buff(760, 310)},
       {"990,448", "1065,575"},
       "跳过增益替换"},
      // The owned copy is the better match of the two: the offered one is
      // found all the same, and the slot holding the copy is kept.
      {"full and the offered core buff owned in the same row",
       {tag, full, buff_at(1, 760, 220, 10), buff_at(1, 225, 220), buff_at(2, 225, 400), get2},
       {other_buff(760, 310), other_buff(225, 310)},
       {"760,220", "225,310", "1065,575"},
       "找到非核心增益位置: (225, 310)"},
      {"full and only core buffs owned",
       {tag, full, buff_at(2, 760, 310), buff_at(1, 225, 220), buff_at(2, 225, 310),
        buff_at(3, 225, 400), buff_at(1, 225, 490), buff_at(3, 225, 580), get2},
       {},
       {"760,310", "225,220", "1065,575"},
       "所有增益都是核心增益，选择第一个位置"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OnScreen screen("blank", c.sprites, c.fills);
    screen.run.script->_handle_buff_event();
    EXPECT_EQ(screen.run.taps(), c.taps);
    EXPECT_EQ(screen.run.count(c.line), 1u);
    EXPECT_EQ(screen.run.lines().front(), "处理增益选择事件...");
  }
}

TEST(DreamlandScreensTest, TheFirstThemeShownIsChosenThenTheGoButton) {
  OnScreen screen("blank",
                  {sprite("event_theme_4.png", 200, 300), sprite("event_theme_3.png", 500, 300),
                   sprite("event_theme_go.png", 565, 560)});
  screen.run.script->_handle_theme_event();
  EXPECT_EQ(screen.run.lines(),
            (Lines{"处理主题选择事件...", "选择主题: event_theme_3.png", "主题选择完成"}));
  EXPECT_EQ(screen.run.taps(), (Lines{"560,345", "640,588"}));
}

// A search by centre region finds exactly the placements whose centre lies
// inside, bounds included.
TEST(DreamlandScreensTest, ACentreRegionSearchKeepsToItsBounds) {
  ImageRecognizer recognizer("assets/templates/dreamland");
  auto templ = recognizer.load_template("buff_2.png");
  ASSERT_TRUE(templ);
  for (const cv::Point& centre : {cv::Point(660, 170), cv::Point(1150, 345), cv::Point(659, 200),
                                  cv::Point(900, 346), cv::Point(1151, 300), cv::Point(900, 420)}) {
    SCOPED_TRACE(centre);
    cv::Mat frame = sim::textured_background(1280, 720, 9, cv::Scalar(90, 100, 110));
    const cv::Rect where(centre.x - 35, centre.y - 35, 70, 70);
    templ->copyTo(frame(where));
    const cv::Rect region(660, 170, 491, 176);
    const auto found = match_centred_within(recognizer, frame, *templ, region, 0.7);
    // Just outside, the nearest placement inside may still reach the
    // threshold; far outside nothing does.
    if (found) {
      EXPECT_TRUE(region.contains(found->center)) << found->center;
    }
    if (region.contains(centre)) {
      ASSERT_TRUE(found);
      EXPECT_EQ(found->center, centre);
    }
    if (centre.y > 400) {
      EXPECT_FALSE(found);
    }
  }
}

}  // namespace
}  // namespace quillet
