#include <gtest/gtest.h>

#include "scripts/trials/peak_trial_script.h"
#include "scripts/trials/twin_trial_script.h"
#include "support/trial_fixture.h"

namespace quillet {
namespace {

using testing::trial_scenario;
using Lines = std::vector<std::string>;
using PeakRun = testing::TrialRun<PeakTrialScript>;
using TwinRun = testing::TrialRun<TwinTrialScript>;

const std::string kPeakStopped = "[巅峰试炼] 已停止";
const std::string kMatchButton = "1115,630";  // centre of the lobby's match button
const std::string kResultTap = "640,680";

sim::Scenario peak(const Lines& results = {"defeat", "victory", "defeat", "defeat"}) {
  auto scenario = trial_scenario("peak_trial.json");
  scenario.sequences["results"] = {results, true};
  return scenario;
}

TEST(PeakTrialTest, PlaysUntilTheThirdLossAndSendsNothingAfterTheStop) {
  PeakRun run(peak());
  ArenaOptions options;
  options.stop_on_3_losses = true;
  run.make(options);
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.script->win_count, 1);
  EXPECT_EQ(run.script->loss_count, 3);
  for (const char* tally : {"[巅峰试炼] 结算：0胜 1负", "[巅峰试炼] 结算：1胜 1负",
                            "[巅峰试炼] 结算：1胜 2负", "[巅峰试炼] 结算：1胜 3负"})
    EXPECT_EQ(run.count(tally), 1u) << tally;
  EXPECT_EQ(run.count("[巅峰试炼] 开始匹配"), 4u);
  EXPECT_EQ(run.count("[巅峰试炼] 已返回主界面"), 3u);
  EXPECT_EQ(run.count("[巅峰试炼] 已执行共享战斗设置，等待结算"), 4u);
  const Lines lines = run.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(run.count("[巅峰试炼] 请先手动进入巅峰试炼主界面，使用1280×720分辨率"), 1u);
  EXPECT_EQ(lines[lines.size() - 2], "[巅峰试炼] 已达到失败场次目标 (3负)，停止脚本");
  EXPECT_EQ(lines.back(), kPeakStopped);
  // The first frame presses match at once; the last result stays untapped.
  auto taps = run.taps();
  ASSERT_FALSE(taps.empty());
  EXPECT_EQ(taps.front(), kMatchButton);
  const auto record = run.session.device->record();
  ASSERT_GE(record.size(), 2u);
  EXPECT_EQ(record[0].kind, "capture");
  EXPECT_EQ(record[1].kind, "tap");
  EXPECT_EQ(run.tap_times("defeat").size(), 2u);
  EXPECT_EQ(run.tap_times("victory").size(), 1u);
  const double stopped = *run.time_of("[巅峰试炼] 已达到失败场次目标 (3负)，停止脚本");
  for (const auto& event : run.session.device->record())
    EXPECT_LE(event.time, stopped) << event.kind;
}

TEST(PeakTrialTest, MatchIsPressedAgainOnlyInTheFirst30SecondsAndFiveApart) {
  auto scenario = peak({"victory"});
  scenario.scenes["matching"].timer->after = 70;
  PeakRun run(std::move(scenario));
  ArenaOptions options;
  options.stop_on_wins = 1;
  run.make(options);
  EXPECT_FALSE(run.run());
  const auto first = run.tap_times("lobby");
  ASSERT_EQ(first.size(), 1u);
  const auto again = run.tap_times("matching");
  ASSERT_GE(again.size(), 4u);
  double previous = first[0];
  for (double at : again) {
    EXPECT_GE(at - previous, 5.0);
    EXPECT_LT(at - first[0], 30.0);
    previous = at;
  }
  EXPECT_EQ(run.count("[巅峰试炼] 已达到胜利场次目标 (1胜)，停止脚本"), 1u);
  EXPECT_EQ(run.lines().back(), kPeakStopped);
}

TEST(PeakTrialTest, AResultThatStaysIsCountedOnceAndTappedEveryThreeSecondsUntil90) {
  auto scenario = peak({"victory"});
  scenario.scenes["victory"].taps.clear();
  PeakRun run(std::move(scenario));
  run.make(ArenaOptions{});
  EXPECT_EQ(run.run(), std::string("巅峰试炼结算后90秒未返回主界面"));
  EXPECT_EQ(run.count("[巅峰试炼] 结算：1胜 0负"), 1u);
  const auto taps = run.tap_times("victory");
  ASSERT_GE(taps.size(), 20u);
  for (size_t i = 1; i < taps.size(); ++i)
    EXPECT_GE(taps[i] - taps[i - 1], 3.0);
  const double counted = *run.time_of("[巅峰试炼] 结算：1胜 0负");
  EXPECT_GT(*run.time_of(kPeakStopped) - counted, 90.0);
  EXPECT_EQ(run.lines().back(), kPeakStopped);
}

TEST(PeakTrialTest, BothMarksOnOneFrameCountAsAWin) {
  auto scenario = peak({"victory"});
  sim::Sprite defeat_tag;
  defeat_tag.templ = "peak_trial/defeat_tag.png";
  defeat_tag.x = 530;
  defeat_tag.y = 400;
  scenario.scenes["victory"].sprites.push_back(defeat_tag);
  PeakRun run(std::move(scenario));
  ArenaOptions options;
  options.stop_on_wins = 1;
  run.make(options);
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.script->win_count, 1);
  EXPECT_EQ(run.script->loss_count, 0);
}

TEST(PeakTrialTest, FatalConditionsEndTheRunAfterTheStoppedLine) {
  struct Case {
    std::string name;
    std::function<void(sim::Scenario&)> change;
    std::string error;
    bool taps;
  };
  const std::vector<Case> cases = {
      {"wide screen", [](sim::Scenario& s) { s = trial_scenario("wide_screen.json"); },
       "请将游戏分辨率设置为1280×720", false},
      {"captures fail from 5 s on",
       [](sim::Scenario& s) {
         s.faults.capture_failures = {{5, 1000}};
       },
       "巅峰试炼连续90秒无法截图，请检查设备连接", true},
      {"lobby left for a screen nobody knows",
       [](sim::Scenario& s) { s.scenes["matching"].timer->target = "elsewhere"; },
       "巅峰试炼阶段超时，停止以避免误操作", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto scenario = peak();
    c.change(scenario);
    PeakRun run(std::move(scenario));
    run.make(ArenaOptions{});
    EXPECT_EQ(run.run(), c.error);
    EXPECT_EQ(run.lines().back(), kPeakStopped);
    EXPECT_EQ(run.taps().empty(), !c.taps);
    EXPECT_FALSE(run.script->running);
  }
}

TEST(PeakTrialTest, CaptureFailuresUnder90SecondsAreRiddenOut) {
  auto scenario = peak({"victory"});
  scenario.faults.capture_failures = {{3, 80}};
  PeakRun run(std::move(scenario));
  ArenaOptions options;
  options.stop_on_wins = 1;
  run.make(options);
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.script->win_count, 1);
}

TEST(TwinTrialTest, AMemberNeverTapsInTheLobbyAndPlaysTheCaptainsBattle) {
  auto scenario = trial_scenario("twin_trial.json");
  scenario.sequences["results"] = {{"victory"}, true};
  scenario.scenes["lobby"].timer = sim::Timer{20, "battle", {}, {}};  // the captain's match
  TwinRun run(std::move(scenario));
  ArenaOptions options;
  options.stop_on_wins = 2;
  run.make(options, "member");
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.script->win_count, 2);
  EXPECT_TRUE(run.tap_times("lobby").empty());
  EXPECT_TRUE(run.tap_times("matching").empty());
  EXPECT_EQ(run.tap_times("victory").size(), 1u);  // the second win stops before its tap
  EXPECT_EQ(run.count("[双生试炼] 已执行共享战斗设置，等待结算"), 2u);
  EXPECT_EQ(run.count("[双生试炼] 队长点击匹配"), 0u);
  EXPECT_EQ(
      run.count("[双生试炼] "
                "请先手动进入双生试炼主界面，使用1280×720分辨率；当前身份：队员（等待队长匹配）"),
      1u);
  EXPECT_EQ(run.count("[双生试炼] 已达到胜利场次目标 (2胜)，停止脚本"), 1u);
  EXPECT_EQ(run.lines().back(), "[双生试炼] 已停止");
}

TEST(TwinTrialTest, TheLobbyClockRunsOnWhileAMemberWaits) {
  auto scenario = trial_scenario("twin_trial.json");
  scenario.scenes["lobby"].timer = sim::Timer{100, "elsewhere", {}, {}};
  TwinRun run(std::move(scenario));
  run.make(ArenaOptions{}, "member");
  EXPECT_EQ(run.run(), std::string("双生试炼阶段超时，停止以避免误操作"));
  EXPECT_TRUE(run.taps().empty());
  EXPECT_GE(*run.time_of("[双生试炼] 已停止"), 100.0);
}

TEST(TwinTrialTest, TheCaptainPressesMatch) {
  TwinRun run(trial_scenario("twin_trial.json"));
  ArenaOptions options;
  options.stop_on_3_losses = true;
  run.make(options, "captain");
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.count("[双生试炼] 队长点击匹配"), 4u);
  EXPECT_EQ(run.count("[双生试炼] 已达到失败场次目标 (3负)，停止脚本"), 1u);
}

TEST(LobbyTrialConstructionTest, AnUnknownRoleFailsBeforeAnyDeviceWork) {
  auto session = sim::make_sim_session(trial_scenario("twin_trial.json"));
  EXPECT_THROW(
      {
        try {
          TwinTrialScript("", "adb", {}, "leader", session.runtime);
        } catch (const std::exception& error) {
          EXPECT_STREQ(error.what(), "双生试炼身份必须为队长或队员");
          throw;
        }
      },
      std::invalid_argument);
  EXPECT_TRUE(session.device->record().empty());
  PeakTrialScript peak_script("", "adb", {}, session.runtime);
  EXPECT_TRUE(peak_script.options.advanced_mode);
  EXPECT_EQ(peak_script.phase, "lobby");
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

// The time the battle opening began ("识别到战斗开始标志，置信度: …"), if it did.
template <typename Run>
std::optional<double> lobby_opening_time(Run& run) {
  for (const auto& line : run.lines()) {
    if (line.rfind("识别到战斗开始标志", 0) == 0)
      return run.time_of(line);
  }
  return std::nullopt;
}

// A stop in the battle opening, from outside the device's calls as the
// window's would come: early and late in its five-second pause before the
// auto-battle tap, and just after that tap. The run ends within a second,
// without another capture or tap, and no line tells of the auto-battle tap
// or of a shared battle setup that was not done.
template <typename Script, typename... Args>
void stop_in_the_opening(const std::string& scenario_file, const std::string& setup_line,
                         Args... args) {
  std::optional<double> opening;
  {
    testing::TrialRun<Script> probe(trial_scenario(scenario_file));
    probe.make(args...);
    probe.run();
    opening = lobby_opening_time(probe);
  }
  ASSERT_TRUE(opening);
  for (const double offset : {0.05, 2.5, 4.95, 5.2}) {
    SCOPED_TRACE(offset);
    testing::TrialRun<Script> run(trial_scenario(scenario_file));
    run.make(args...);
    auto& device = *run.session.device;
    const double stop_at = *opening + offset;
    size_t record_at_stop = 0, lines_at_stop = 0;
    run.session.clock->call_at(stop_at, [&] {
      record_at_stop = device.record().size();
      lines_at_stop = run.lines().size();
      run.script->stop();
    });
    run.run();
    ASSERT_EQ(lobby_opening_time(run), opening);  // the same run up to the stop
    EXPECT_LE(run.session.clock->monotonic() - stop_at, 1.0);
    EXPECT_EQ(device.record().size(), record_at_stop);
    const Lines lines = run.lines();
    for (size_t i = lines_at_stop; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].find("点击自动战斗按钮"), std::string::npos) << lines[i];
      EXPECT_NE(lines[i], setup_line);
    }
  }
}

TEST(LobbyTrialStopTest, AStopInTheBattleOpeningEndsAtOnceAndClaimsNothing) {
  {
    SCOPED_TRACE("twin trial");
    stop_in_the_opening<TwinTrialScript>("twin_trial.json",
                                         "[双生试炼] 已执行共享战斗设置，等待结算", ArenaOptions{},
                                         std::string("captain"));
  }
  {
    SCOPED_TRACE("peak trial");
    stop_in_the_opening<PeakTrialScript>("peak_trial.json",
                                         "[巅峰试炼] 已执行共享战斗设置，等待结算", ArenaOptions{});
  }
}

}  // namespace
}  // namespace quillet
