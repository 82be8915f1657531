// The daily pipeline's own steps on the simulated game: the main-screen
// check and the way to the arena, with its fallback point when the arena
// entry does not show.
#include <gtest/gtest.h>

#include "scripts/daily/daily_combination_script.h"
#include "support/daily_doubles.h"
#include "support/print_capture.h"
#include "support/sim_fixture.h"

namespace quillet {
namespace {

using Lines = std::vector<std::string>;

sim::SimSession daily_group(int arena_entry, int arena_open, const std::string& start = "main") {
  auto scenario = sim::load_scenario_file(testing::test_scenario("daily_group.json"));
  scenario.counters["arena_entry"] = arena_entry;
  scenario.counters["arena_open"] = arena_open;
  scenario.start = start;
  return sim::make_sim_session(std::move(scenario));
}

TEST(DailyGroupScreenTest, ReachesTheArenaThroughTheEntryOrItsFallbackPoint) {
  struct Case {
    const char* name;
    int entry, open;
    bool reached;
    std::string second_tap;
    std::vector<const char*> lines;
  };
  const Case cases[] = {
      {"entry shown", 1, 1, true, "385,235", {"[导航] 已进入竞技场界面"}},
      {"entry missing",
       0,
       1,
       true,
       "790,520",
       {"未能检测到 jjc_pre_2.png", "[警告] 未能检测到jjc_pre_2.png，使用坐标(790, 520)代替",
        "[导航] 已进入竞技场界面"}},
      {"arena closed",
       1,
       0,
       false,
       "385,235",
       {"未能检测到竞技场准备界面", "[错误] 未能识别到竞技场界面，可能不在竞技场开启时间"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto session = daily_group(c.entry, c.open);
    testing::PrintCapture printed;
    auto screen = make_daily_group_screen("", "adb", session.runtime);
    std::atomic<bool> running{true};
    EXPECT_TRUE(screen->is_main_screen());
    EXPECT_EQ(screen->navigate_to_arena(running), c.reached);
    for (const char* line : c.lines)
      EXPECT_TRUE(printed.contains(line)) << line;
    const auto taps = testing::taps_of(*session.device);
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(taps[0], "1189,339");
    EXPECT_EQ(taps[1], c.second_tap);
  }
}

TEST(DailyGroupScreenTest, AwayFromTheMainScreenThePipelineWaitsTenChecksAndEnds) {
  auto session = daily_group(1, 1, "elsewhere");
  testing::PrintCapture printed;
  auto journal = std::make_shared<testing::DailyJournal>(session.clock);
  auto stage = [journal](const DailyCombinationOptions&, const Runtime&) {
    return std::make_shared<testing::StageDouble>("stage", journal);
  };
  DailyCombinationScript pipeline({}, session.runtime, {stage, stage, stage, stage, stage},
                                  [](const DailyCombinationOptions& o, const Runtime& r) {
                                    return make_daily_group_screen(o.device_id, o.adb_path, r);
                                  });
  pipeline.start();
  const Lines lines = printed.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "未识别到日组主界面"), 11);
  EXPECT_EQ(lines.back(), "错误: 未能切换到日组主界面，脚本停止");
  EXPECT_TRUE(journal->whats("start ").empty());
  EXPECT_TRUE(session.device->events().empty());
}

}  // namespace
}  // namespace quillet
