// The hot spring played on the simulated game in virtual time: its screens
// told apart by templates and colours, the 1000 test read on drawn labels,
// the list scrolled to its bottom and the last avatars found by outline.
#include <gtest/gtest.h>

#include "cli/cli_app.h"
#include "scripts/hot_spring/hot_spring_script.h"
#include "sim_runner.h"
#include "support/print_capture.h"
#include "support/trial_fixture.h"

namespace quillet {
namespace {

using testing::count_of;
using testing::in_order;
using testing::trial_scenario;
using Lines = std::vector<std::string>;
using HotSpringRun = testing::TrialRun<HotSpringScript>;

const std::string kHotSpringDone = "自动泡温泉流程已完成";
const std::string kMonitoring = "本轮温泉已开始，61 分钟后继续监控下一轮";
const std::string kCheck = "开始检查温泉是否完成";
const std::string kResultSeen = "检测到温泉结果界面，点击继续";
const std::string kBottom = "忍者列表已滑到底部";
const std::string kNoneHigh = "第二、第三个忍者未达到 1000，无需补选底部忍者";
const std::string kFallback = "未能识别到底部足够的忍者头像，使用备用坐标补选";

std::string deselect_line(const std::string& point) {
  return "已选忍者数值达到 1000+，取消选择: " + point;
}

Lines swipes_of(HotSpringRun& run) {
  Lines swipes;
  for (const auto& event : run.session.device->events()) {
    if (event.kind == "swipe")
      swipes.push_back(event.args[0] + "," + event.args[1] + "," + event.args[2] + "," +
                       event.args[3] + "," + event.args[4]);
  }
  return swipes;
}

sim::ScrollList& ninja_list(sim::Scenario& scenario) {
  return scenario.scenes.at("select").lists.at(0);
}

// A screen that is none of the hot spring's.
void add_elsewhere(sim::Scenario& scenario) {
  sim::Scene elsewhere;
  elsewhere.name = "elsewhere";
  elsewhere.background_seed = 99;
  scenario.scenes["elsewhere"] = elsewhere;
}

TEST(HotSpringTest, AtFullHdEveryFixedTapIsScaledAndTheBathIsCollectedAfter61Minutes) {
  HotSpringRun run(trial_scenario("hot_spring_1080.json"));
  run.make(false);
  EXPECT_FALSE(run.run(3710));
  EXPECT_TRUE(
      in_order(run.lines(),
               {"开始执行自动泡温泉", kResultSeen, "处理温泉忍者选择", deselect_line("(410, 235)"),
                deselect_line("(585, 235)"), "需要补选 2 个忍者，长按忍者头像上滑到底部", kBottom,
                "选择底部最后 2 个忍者", "确认忍者选择", "添加温泉道具：道具1 +4，道具3 +1",
                "温泉道具添加后已确认仍在主界面，准备开始泡温泉", "点击享受温泉", kHotSpringDone,
                kMonitoring, kCheck, kResultSeen, kHotSpringDone, kMonitoring}));
  const auto taps = run.taps_in("main");
  // Two cycles: the slot, four item 1 taps, one item 3 tap and the enjoy button each.
  EXPECT_EQ(count_of(taps, "607,585"), 2u);
  EXPECT_EQ(count_of(taps, "1042,985"), 8u);
  EXPECT_EQ(count_of(taps, "1587,985"), 2u);
  EXPECT_EQ(count_of(taps, "1762,912"), 2u);
  EXPECT_EQ(run.taps_in("result"), (Lines{"960,990", "960,990"}));
  // The two high ninjas let go, the two rightmost avatars of the bottom row
  // taken, then the confirm; the list starts from its top again next time.
  const Lines selection = {"615,352", "877,352", "864,786", "1111,786", "960,981"};
  Lines both = selection;
  both.insert(both.end(), selection.begin(), selection.end());
  EXPECT_EQ(run.taps_in("select"), both);
  EXPECT_EQ(swipes_of(run), Lines(12, "960,840,960,195,400"));
  // The check comes 61 minutes after the enjoy tap.
  std::optional<double> enjoyed;
  for (const auto& event : run.session.device->events()) {
    if (!enjoyed && event.kind == "tap" && event.args[0] == "1762")
      enjoyed = event.time;
  }
  const auto checked = run.time_of(kCheck);
  ASSERT_TRUE(enjoyed && checked);
  EXPECT_NEAR(*checked - *enjoyed, 3660, 0.5);
}

TEST(HotSpringTest, OneHighNinjaIsReplacedByTheLastAvatarOfTheBottomRow) {
  HotSpringRun run(trial_scenario("hot_spring.json"));
  run.make(false);
  EXPECT_FALSE(run.run(60));
  EXPECT_EQ(run.count(deselect_line("(410, 235)")), 1u);
  EXPECT_EQ(run.count(deselect_line("(585, 235)")), 0u);
  EXPECT_TRUE(in_order(run.lines(), {"需要补选 1 个忍者，长按忍者头像上滑到底部", kBottom,
                                     "选择底部最后 1 个忍者", kHotSpringDone}));
  // Five swipes move the list to its end, two more find it still.
  EXPECT_EQ(swipes_of(run), Lines(7, "640,560,640,130,400"));
  // The last row holds three avatars; the rightmost is the third one's.
  EXPECT_EQ(run.taps_in("select"), (Lines{"410,235", "577,515", "640,654"}));
  EXPECT_EQ(run.taps_in("main").back(), "1175,608");
  EXPECT_EQ(run.session.device->counter("item1"), 4);
  EXPECT_EQ(run.session.device->counter("item3"), 1);
}

TEST(HotSpringTest, TheThousandTestCountsDigitPartsAndTheirSpanOnTheDrawnLabels) {
  struct Case {
    std::string second, third;
    int width, gap;  // of the drawn digits (0, -1: the defaults)
    Lines deselects;
  };
  const std::vector<Case> cases = {
      {"85", "1250", 0, -1, {"585,235"}},
      {"88", "88", 10, 20, {}},                      // two parts, however wide apart
      {"888", "888", 5, 1, {}},                      // three parts spanning 17 pixels
      {"888", "999", 4, 3, {"410,235", "585,235"}},  // spanning 18
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second + " " + c.third + " gap " + std::to_string(c.gap));
    auto scenario = trial_scenario("hot_spring.json");
    ninja_list(scenario).count = 6;  // one row: the list never moves
    auto& labels = ninja_list(scenario).labels;
    labels[0].text = c.second;
    labels[1].text = c.third;
    for (auto& label : labels) {
      label.digits.width = c.width;
      label.digits.gap = c.gap;
    }
    HotSpringRun run(std::move(scenario));
    run.make(false);
    EXPECT_FALSE(run.run(60));
    auto taps = run.taps_in("select");
    ASSERT_GE(taps.size(), c.deselects.size());
    EXPECT_EQ(Lines(taps.begin(), taps.begin() + c.deselects.size()), c.deselects);
    EXPECT_EQ(run.count(kNoneHigh), c.deselects.empty() ? 1u : 0u);
    EXPECT_EQ(swipes_of(run).empty(), c.deselects.empty());
    EXPECT_EQ(run.count(kHotSpringDone), 1u);
  }
}

TEST(HotSpringTest, OnlyTheThirdHighAndNoAvatarFoundTakesTheOneFallbackTap) {
  auto scenario = trial_scenario("hot_spring.json");
  auto& list = ninja_list(scenario);
  list.labels[0].text = "85";
  list.labels[1].text = "1300";
  list.count = 0;  // the labels stay, the avatars go
  HotSpringRun run(std::move(scenario));
  run.make(false);
  EXPECT_FALSE(run.run(60));
  EXPECT_EQ(run.count(deselect_line("(585, 235)")), 1u);
  EXPECT_EQ(run.count("需要补选 1 个忍者，长按忍者头像上滑到底部"), 1u);
  // Nothing moves: two still swipes end the scrolling.
  EXPECT_EQ(swipes_of(run).size(), 2u);
  EXPECT_EQ(run.count(kBottom), 1u);
  EXPECT_EQ(run.count(kFallback), 1u);
  EXPECT_EQ(run.taps_in("select"), (Lines{"585,235", "1105,610", "640,654"}));
  EXPECT_EQ(run.count(kHotSpringDone), 1u);
}

TEST(HotSpringTest, AListThatNeverStopsMovingEndsAfter24Swipes) {
  auto scenario = trial_scenario("hot_spring.json");
  auto& list = ninja_list(scenario);
  list.count = 600;
  list.step = 60;
  HotSpringRun run(std::move(scenario));
  run.make(false);
  EXPECT_FALSE(run.run(60));
  EXPECT_EQ(swipes_of(run).size(), 24u);
  EXPECT_EQ(run.count(kBottom), 0u);
  EXPECT_TRUE(in_order(run.lines(), {"忍者列表滑动达到上限，按当前底部画面继续",
                                     "选择底部最后 1 个忍者", "确认忍者选择", kHotSpringDone}));
  EXPECT_EQ(run.count(kFallback), 0u);
}

TEST(HotSpringTest, SkippingTheSelectionGoesStraightToTheItems) {
  HotSpringRun run(trial_scenario("hot_spring.json"));
  run.make(true);
  EXPECT_FALSE(run.run(60));
  EXPECT_TRUE(
      in_order(run.lines(), {kResultSeen, "已启用不切换忍者，跳过温泉忍者选择",
                             "添加温泉道具：道具1 +4，道具3 +1", kHotSpringDone, kMonitoring}));
  EXPECT_EQ(run.count("处理温泉忍者选择"), 0u);
  EXPECT_EQ(count_of(run.taps_in("main"), "405,390"), 0u);
  EXPECT_TRUE(run.taps_in("select").empty());
}

TEST(HotSpringTest, ABathNotYetFinishedIsCheckedAgain61MinutesLater) {
  auto scenario = trial_scenario("hot_spring.json");
  scenario.scenes.at("bathing").timer->after = 5000;
  HotSpringRun run(std::move(scenario));
  run.make(true);
  EXPECT_FALSE(run.run(2 * 3660 + 40));
  EXPECT_TRUE(in_order(run.lines(), {kHotSpringDone, kMonitoring, kCheck,
                                     "暂未检测到温泉结果界面，继续等待下一次监控", kMonitoring,
                                     kCheck, kResultSeen, kHotSpringDone}));
  EXPECT_EQ(run.count(kCheck), 2u);
  EXPECT_EQ(run.taps_in("result").size(), 2u);
  EXPECT_EQ(run.count(kHotSpringDone), 2u);
}

TEST(HotSpringTest, AStopWhileMonitoringEndsAtOnceWithoutInput) {
  HotSpringRun run(trial_scenario("hot_spring.json"));
  run.make(true);
  run.session.clock->call_at(100, [&] { run.script->stop(); });
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.lines().back(), kMonitoring);
  EXPECT_FALSE(run.script->running);
  EXPECT_LT(run.session.clock->monotonic(), 101);
  for (const auto& event : run.session.device->events())
    EXPECT_LT(event.time, 100) << event.kind;
}

TEST(HotSpringTest, AStepThatFailsEndsTheRunWithItsLine) {
  struct Case {
    std::string line;
    std::function<void(sim::Scenario&)> change;
    bool skip_selection = true;  // the steps after the selection need none
  };
  const std::vector<Case> cases = {
      {"未检测到温泉主界面，停止任务",
       [](sim::Scenario& s) { s.scenes.at("result").taps[0].target = "elsewhere"; }},
      {"未进入忍者选择界面，停止任务",
       [](sim::Scenario& s) { s.scenes.at("main").taps[0].target = "elsewhere"; }, false},
      {"选择忍者后未回到温泉主界面，停止任务",
       [](sim::Scenario& s) { s.scenes.at("select").sprites[1].on_tap = "elsewhere"; }, false},
      {"温泉道具添加后未确认到主界面，停止任务",
       [](sim::Scenario& s) { s.scenes.at("main").taps[2].target = "elsewhere"; }},
      // A tap the device never takes starts no bath.
      {"点击享受温泉失败，停止任务",
       [](sim::Scenario& s) {
         s.faults.slow.push_back({"input tap 1175 608", 600, -1, false});
       }},
      // A screen smaller than a template cannot be searched: the run ends saying so.
      {"自动泡温泉失败: 模板尺寸 300x80 大于图像尺寸 200x100",
       [](sim::Scenario& s) {
         s.width = 200;
         s.height = 100;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto scenario = trial_scenario("hot_spring.json");
    add_elsewhere(scenario);
    c.change(scenario);
    HotSpringRun run(std::move(scenario));
    run.make(c.skip_selection);
    EXPECT_FALSE(run.run(200));
    EXPECT_EQ(run.lines().back(), c.line);
    EXPECT_EQ(run.count(kHotSpringDone), 0u);
    EXPECT_EQ(run.count(kMonitoring), 0u);
    EXPECT_FALSE(run.script->running);
    EXPECT_LT(run.session.clock->monotonic(), 200);
  }
}

// Screens drawn without their templates, recognised by colour alone.
sim::Scenario colour_only() {
  auto scenario = trial_scenario("hot_spring.json");
  const auto fill = [](sim::Rect rect, cv::Scalar bgr) {
    sim::Fill f;
    f.rect = rect;
    f.colour = bgr;
    return f;
  };
  const cv::Scalar orange(40, 140, 230), purple(200, 60, 150), yellow(40, 190, 230);
  auto& result = scenario.scenes.at("result");
  result.sprites.clear();
  result.fills = {fill({400, 10, 480, 100}, orange)};
  auto& main = scenario.scenes.at("main");
  main.sprites.clear();
  main.fills = {fill({10, 10, 250, 80}, orange), fill({1100, 560, 160, 120}, purple)};
  main.taps.push_back({{1100, 560, 160, 120}, "bathing", {}, std::nullopt});
  auto& select = scenario.scenes.at("select");
  select.sprites.clear();
  select.fills = {fill({500, 620, 280, 70}, yellow)};
  select.taps.push_back({{500, 620, 280, 70}, "main", {}, std::nullopt});
  return scenario;
}

TEST(HotSpringTest, ScreensWithoutTemplatesAreKnownByTheirColours) {
  {
    HotSpringRun run(colour_only());
    run.make(false);
    EXPECT_FALSE(run.run(60));
    EXPECT_TRUE(
        in_order(run.lines(), {kResultSeen, deselect_line("(410, 235)"), kBottom,
                               "温泉道具添加后已确认仍在主界面，准备开始泡温泉", kHotSpringDone}));
    EXPECT_EQ(run.taps_in("main").back(), "1175,608");
  }
  // The main screen needs both its colours.
  auto scenario = colour_only();
  scenario.scenes.at("main").fills.pop_back();
  HotSpringRun run(std::move(scenario));
  run.make(false);
  EXPECT_FALSE(run.run(60));
  EXPECT_EQ(run.lines().back(), "未检测到温泉主界面，停止任务");
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

TEST(HotSpringCliTest, RunsUntilStopAfterAndRefusesBadKeys) {
  const std::string file = testing::test_scenario("hot_spring.json");
  {
    testing::PrintCapture printed;
    EXPECT_EQ(cli::run_cli({"--sim", file, "run", "hot_spring", "skip_ninja_selection=true",
                            "stop_after=30"}),
              0);
    EXPECT_TRUE(printed.contains("已启用不切换忍者，跳过温泉忍者选择"));
    EXPECT_TRUE(printed.contains("自动泡温泉流程已完成"));
    ASSERT_FALSE(printed.lines().empty());
    EXPECT_EQ(printed.lines().back(), "本轮温泉已开始，61 分钟后继续监控下一轮");
  }
  for (const char* bad : {"skip_ninja_selection=maybe", "force=true", "stop_after=x"}) {
    testing::PrintCapture printed;
    EXPECT_EQ(cli::run_cli({"--sim", file, "run", "hot_spring", bad}), 2) << bad;
  }
}

}  // namespace
}  // namespace quillet
