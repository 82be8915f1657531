#include <gtest/gtest.h>

#include "scripts/daily/alliance_script.h"
#include "sim_runner.h"
#include "support/trial_fixture.h"

namespace quillet {
namespace {

using testing::trial_scenario;
using Lines = std::vector<std::string>;
using AllianceRun = testing::TrialRun<AllianceScript>;

const std::string kAllianceDone = "忍界联军日常任务执行完毕";
const std::string kCorner = "1240,35";
const std::string kAllianceCloseIcon = "1206,46";  // centre of the close icon in the scenario

AllianceScript& make(AllianceRun& run) {
  return run.make(std::optional<std::string>{});
}

// Gives the named scene the content of another (a variant of the game).
void replace_scene(sim::Scenario& scenario, const std::string& name, const std::string& with) {
  scenario.scenes[name] = scenario.scenes.at(with);
  scenario.scenes[name].name = name;
}

TEST(AllianceTest, FightsTheTrialAndBacksOutToTheMainScreen) {
  for (const char* result : {"victory", "defeat"}) {
    SCOPED_TRACE(result);
    auto scenario = trial_scenario("alliance.json");
    scenario.sequences["results"] = {{result}, true};
    AllianceRun run(std::move(scenario));
    make(run);
    EXPECT_FALSE(run.run());
    EXPECT_FALSE(run.script->running);
    EXPECT_EQ(
        run.count(std::string("victory") == result ? "本次联军试炼：胜利" : "本次联军试炼：失败"),
        1u);
    EXPECT_EQ(run.lines().front(), "开始执行忍界联军日常任务");
    EXPECT_EQ(run.lines().back(), kAllianceDone);
    EXPECT_EQ(run.count("点击试炼: (620, 330)"), 1u);
    EXPECT_EQ(run.count("检测到 fight_btn1.png（置信度: 1.00），点击"), 1u);
    EXPECT_EQ(run.session.device->counter("ultimates"), 1);
    // The result tap, the result's close icon, then the back-out's.
    EXPECT_EQ(run.taps_in(std::string(result)), Lines{"640,360"});
    EXPECT_EQ(run.taps_in("reward"), Lines{kAllianceCloseIcon});
    EXPECT_EQ(run.taps_in("alliance_menu").back(), kAllianceCloseIcon);
    EXPECT_EQ(run.session.device->current_scene(), "main_b");
    // A single tap on the accept button: it was gone 0.2 s later.
    EXPECT_EQ(run.taps_in("accept").size(), 1u);
  }
}

TEST(AllianceTest, TrialFoughtTodayTakesSixCapturesThenOneBackOut) {
  auto scenario = trial_scenario("alliance.json");
  scenario.scenes["accept"].sprites[0].on_tap = "trial_done";
  AllianceRun run(std::move(scenario));
  make(run);
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.count("第 1 次识别失败，"), 1u);
  EXPECT_EQ(run.count("重试..."), 1u);
  EXPECT_EQ(run.count("第 2 次识别失败，"), 1u);
  EXPECT_EQ(run.count("未识别到战斗按钮1，视为今天已经挑战过联军试炼"), 1u);
  EXPECT_EQ(run.lines().back(), kAllianceDone);
  const auto captures = run.capture_times("trial_done");
  // The accept button's second look, six polls a second apart, then the
  // back-out's one capture.
  ASSERT_EQ(captures.size(), 8u);
  // A second's sleep plus one capture's time apart.
  for (size_t i = 2; i < 7; ++i)
    EXPECT_NEAR(captures[i] - captures[i - 1], 1.0 + sim::SimRunner::kCaptureCost, 0.01) << i;
  EXPECT_EQ(run.taps_in("trial_done"), Lines{kAllianceCloseIcon});
  EXPECT_EQ(run.session.device->current_scene(), "alliance_menu");
}

TEST(AllianceTest, AcceptButtonStillShowingGetsItsSecondTap) {
  auto scenario = trial_scenario("alliance.json");
  scenario.scenes["accept"].sprites[0].on_tap = "accept_again";
  AllianceRun run(std::move(scenario));
  make(run);
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.taps_in("accept"), Lines{"640,448"});
  EXPECT_EQ(run.taps_in("accept_again"), Lines{"640,448"});
  EXPECT_EQ(run.count("检测到 accept_btn.png（置信度: 1.00），点击: (640, 448)"), 1u);
  EXPECT_EQ(run.lines().back(), kAllianceDone);
}

TEST(AllianceTest, ResultWithoutCloseIconFallsBackToTheCornerTwice) {
  auto scenario = trial_scenario("alliance.json");
  replace_scene(scenario, "reward", "reward_bare");
  AllianceRun run(std::move(scenario));
  make(run);
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.count("未识别到close.png，按坐标(1240,35)点击"), 2u);
  EXPECT_EQ(run.taps_in("reward"), Lines{kCorner});
  EXPECT_EQ(run.taps_in("menu_bare"), Lines{kCorner});
  EXPECT_EQ(run.capture_times("reward").size(), 5u);
  EXPECT_EQ(run.session.device->current_scene(), "main_b");
  EXPECT_EQ(run.lines().back(), kAllianceDone);
}

// When a line is first printed in an undisturbed run of the same scenario
// (virtual time makes the runs alike), so a stop can be placed after it.
double time_of_line(const sim::Scenario& scenario, const std::string& line) {
  AllianceRun run(scenario);
  make(run);
  run.run();
  auto at = run.time_of(line);
  EXPECT_TRUE(at) << line;
  return at.value_or(0);
}

TEST(AllianceTest, StopWhileWaitingForTheSecondFightButtonBacksOutOnceAndEnds) {
  auto scenario = trial_scenario("alliance.json");
  scenario.scenes["trial"].sprites[0].on_tap = "prepare_stuck";
  const double tapped = time_of_line(scenario, "检测到 fight_btn1.png（置信度: 1.00），点击");
  AllianceRun run(std::move(scenario));
  make(run);
  double stopped_at = 0;
  run.session.clock->call_at(tapped + 5, [&] {
    stopped_at = run.session.clock->monotonic();
    run.script->stop();
  });
  EXPECT_FALSE(run.run());
  ASSERT_GT(stopped_at, 0);
  std::vector<std::string> after;
  for (const auto& event : run.session.device->events()) {
    if (event.time >= stopped_at)
      after.push_back(event.kind + " " + event.args[0] + "," + event.args[1]);
  }
  EXPECT_EQ(after, Lines{"tap 1240,35"});
  EXPECT_EQ(run.lines().back(), "未识别到close.png，按坐标(1240,35)点击");
  EXPECT_EQ(run.count(kAllianceDone), 0u);
  EXPECT_FALSE(run.script->running);
}

TEST(AllianceTest, ButtonThatNeverComesEndsItsWaitAndBacksOut) {
  struct Case {
    std::string emptied;  // the scene whose button never shows
    std::string template_name;
  };
  for (const Case& c : {Case{"accept", "accept_btn.png"}, Case{"prepare", "fight_btn2.png"}}) {
    SCOPED_TRACE(c.template_name);
    auto scenario = trial_scenario("alliance.json");
    scenario.scenes[c.emptied].sprites.clear();
    AllianceRun run(std::move(scenario));
    make(run);
    EXPECT_FALSE(run.run());
    const std::string gave_up = "等待 " + c.template_name + " 超过 60 秒仍未出现，放弃等待";
    EXPECT_EQ(run.count(gave_up), 1u);
    EXPECT_LT(*run.time_of(gave_up), 120.0);
    EXPECT_EQ(run.lines().back(), "未识别到close.png，按坐标(1240,35)点击");
    EXPECT_EQ(run.taps_in(c.emptied).back(), kCorner);
    EXPECT_EQ(run.count(kAllianceDone), 0u);
    EXPECT_FALSE(run.script->running);
  }
}

TEST(AllianceTest, StopDuringTheFightButtonSearchEndsThroughTheAlreadyDonePath) {
  auto scenario = trial_scenario("alliance.json");
  scenario.scenes["accept"].sprites[0].on_tap = "trial_done";
  const double first_failed = time_of_line(scenario, "第 1 次识别失败，");
  AllianceRun run(std::move(scenario));
  make(run);
  run.session.clock->call_at(first_failed + 0.5, [&] { run.script->stop(); });
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.count("第 2 次识别失败，"), 0u);
  EXPECT_EQ(run.count("未识别到战斗按钮1，视为今天已经挑战过联军试炼"), 1u);
  EXPECT_EQ(run.lines().back(), kAllianceDone);
  EXPECT_EQ(run.taps_in("trial_done"), Lines{kAllianceCloseIcon});
}

TEST(AllianceTest, NotOnTheMainScreenEndsWithoutATap) {
  auto scenario = trial_scenario("alliance.json");
  scenario.start = "trial";
  AllianceRun run(std::move(scenario));
  make(run);
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.lines().back(), "未在主界面，停止任务");
  EXPECT_TRUE(run.taps().empty());
}

}  // namespace
}  // namespace quillet
