#include <gtest/gtest.h>

#include <algorithm>

#include "scripts/daily/sa_script.h"
#include "support/trial_fixture.h"

namespace quillet {
namespace {

using testing::trial_scenario;
using Lines = std::vector<std::string>;
using SaRun = testing::TrialRun<SaScript>;

const std::string kLeaf = "木叶森林";

std::vector<std::string> taps_in(SaRun& run, const std::string& scene) {
  std::vector<std::string> taps;
  for (const auto& event : run.session.device->events()) {
    if (event.kind == "tap" && event.scene == scene)
      taps.push_back(event.args[0] + "," + event.args[1]);
  }
  return taps;
}

// The lines from the first one that begins with `prefix`, keeping those that do.
Lines lines_starting(SaRun& run, const std::string& prefix) {
  Lines kept;
  for (const auto& line : run.lines()) {
    if (line.rfind(prefix, 0) == 0)
      kept.push_back(line);
  }
  return kept;
}

const Lines kBackOut = {
    "生存探险任务执行完毕",
    "返回菜单界面...",
    "识别到close.png（置信度: 1.00），点击: (1206, 46)",
    "返回主界面...",
    "识别到close.png（置信度: 1.00），点击: (1206, 46)",
    "识别到主界面标识zhanli.png（置信度: 1.00）",
    "已成功返回主界面",
};

Lines last_lines(SaRun& run, size_t count) {
  const Lines all = run.lines();
  return Lines(all.end() - static_cast<long>(std::min(count, all.size())), all.end());
}

TEST(SaTest, CountryTwoSwipesAwayThenEveryEventUntilTheHomePageAfterTheCard) {
  SaRun run(trial_scenario("sa.json"));
  run.make(std::optional<std::string>(kLeaf));
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.count("开始寻找国家: 木叶森林（state_leaf.png）"), 1u);
  EXPECT_EQ(run.count("未检测到 木叶森林，向左拖动（第 1 次）"), 1u);
  EXPECT_EQ(run.count("未检测到 木叶森林，向左拖动（第 2 次）"), 1u);
  EXPECT_EQ(run.count("未检测到 木叶森林，向左拖动（第 3 次）"), 0u);
  EXPECT_EQ(
      lines_starting(run, "检测到事件: "),
      (Lines{"检测到事件: battle_victory_1.png（置信度: 1.00）",
             "检测到事件: battle_victory_2.png（置信度: 1.00）",
             "检测到事件: call_help.png（置信度: 1.00）",
             "检测到事件: help_over.png（置信度: 1.00）",
             "检测到事件: buff_select.png（置信度: 1.00）",
             "检测到事件: buff_over.png（置信度: 1.00）", "检测到事件: stone.png（置信度: 1.00）",
             "检测到事件: card.png（置信度: 1.00）"}));
  // The home page showed with the help call, before the card: the loop went on.
  EXPECT_EQ(run.count("检测到生存探险主页，国家探险结束"), 1u);
  EXPECT_GT(*run.time_of("检测到生存探险主页，国家探险结束"),
            *run.time_of("检测到事件: card.png（置信度: 1.00）"));
  // The battle's quiet spell after events only logs the check.
  EXPECT_GE(run.count("主循环超过5秒未检测到事件，检查是否未进入探险..."), 1u);
  EXPECT_EQ(last_lines(run, kBackOut.size()), kBackOut);
  EXPECT_EQ(run.session.device->current_scene(), "main");
  // The swipes left from the middle, 240 px in 500 ms.
  std::vector<std::string> swipes;
  for (const auto& event : run.session.device->events()) {
    if (event.kind == "swipe")
      swipes.push_back(event.args[0] + "," + event.args[1] + "," + event.args[2] + "," +
                       event.args[3] + "," + event.args[4]);
  }
  EXPECT_EQ(swipes, (Lines{"640,360,400,360,500", "640,360,400,360,500"}));
  EXPECT_EQ(taps_in(run, "help_done"), Lines{"640,710"});
  EXPECT_EQ(taps_in(run, "buff"), (Lines{"640,360", "640,205"}));
  EXPECT_EQ(run.session.device->counter("buff_peeks"), 1);
  // The forging-stone offer: its free take and its close, nothing bought.
  EXPECT_EQ(taps_in(run, "stone_dialog"), Lines{"475,478"});
  EXPECT_EQ(taps_in(run, "stone_taken"), Lines{"924,174"});
  for (const auto& event : run.session.device->record())
    EXPECT_NE(event.scene, "bought");
}

TEST(SaTest, CountryStillShowingAfterFiveQuietSecondsHasNoAttemptsLeft) {
  auto scenario = trial_scenario("sa.json");
  scenario.scenes["sa_home_3"].sprites[1].on_tap = std::nullopt;
  SaRun run(std::move(scenario));
  run.make(std::optional<std::string>(kLeaf));
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.count("检测到目标国家 木叶森林（state_leaf.png），视为探险无次数，结束探险"), 1u);
  EXPECT_EQ(run.count("主循环超过5秒未检测到事件，检查是否未进入探险..."), 1u);
  EXPECT_TRUE(lines_starting(run, "检测到事件: ").empty());
  EXPECT_EQ(last_lines(run, kBackOut.size()), kBackOut);
}

TEST(SaTest, UnknownOrEmptyCountrySkipsTheChoiceAndAStopStillBacksOut) {
  for (const std::optional<std::string>& country :
       {std::optional<std::string>("雷之国"), std::optional<std::string>()}) {
    SaRun run(trial_scenario("sa.json"));
    run.make(country);
    EXPECT_FALSE(run.run(120));
    EXPECT_EQ(run.count("未知国家: " + country.value_or("") + "，跳过国家选择"), 1u);
    EXPECT_TRUE(run.session.device->events().size() >= 2);
    for (const auto& event : run.session.device->events())
      EXPECT_NE(event.kind, "swipe");
    EXPECT_GE(run.count("主循环超过5秒未检测到事件，检查是否未进入探险..."), 10u);
    EXPECT_EQ(last_lines(run, kBackOut.size()), kBackOut);
    EXPECT_FALSE(run.script->active_events().empty());
  }
}

TEST(SaTest, CountryNeverFoundGivesUpAfterFourSwipesWithoutBackingOut) {
  auto scenario = trial_scenario("sa.json");
  scenario.scenes["sa_home_1"].swipes.clear();
  SaRun run(std::move(scenario));
  run.make(std::optional<std::string>(kLeaf));
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.count("未检测到 木叶森林，向左拖动（第 4 次）"), 1u);
  EXPECT_EQ(run.lines().back(), "拖动4次后仍未找到 木叶森林，放弃任务");
  EXPECT_EQ(run.session.device->current_scene(), "sa_home_1");
}

TEST(SaTest, EntryThatNeverShowsEndsItsWaitWithALine) {
  auto scenario = trial_scenario("sa.json");
  scenario.scenes["main"].sprites.pop_back();
  SaRun run(std::move(scenario));
  run.make(std::optional<std::string>(kLeaf));
  EXPECT_FALSE(run.run());
  EXPECT_EQ(last_lines(run, 2), (Lines{"等待 sa_pre_1.png 超过 60 秒仍未出现，放弃等待",
                                       "未检测到 sa_pre_1，任务中断"}));
  EXPECT_LT(*run.time_of("未检测到 sa_pre_1，任务中断"), 120.0);
  EXPECT_TRUE(run.taps().empty());
}

}  // namespace
}  // namespace quillet
