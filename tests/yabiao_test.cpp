#include <gtest/gtest.h>

#include <algorithm>

#include "scripts/daily/yabiao_script.h"
#include "support/trial_fixture.h"

namespace quillet {
namespace {

using testing::trial_scenario;
using Lines = std::vector<std::string>;
using YabiaoRun = testing::TrialRun<YabiaoScript>;

const std::string kYabiaoPassword = "1;rm a";
const std::string kFirstDone = "第一次押镖任务执行完毕";
const std::string kYabiaoAllDone = "押镖任务全部执行完毕";

YabiaoScript& make(YabiaoRun& run, std::optional<std::string> password = {}, bool twice = false) {
  return run.make(std::optional<std::string>{}, std::move(password), twice);
}

sim::Scenario escort(const std::string& first_cargo = "cargo_B",
                     const Lines& rolls = {"cargo_A", "cargo_S"}) {
  auto scenario = trial_scenario("yabiao.json");
  scenario.scenes["org_events"].taps[0].target = first_cargo;
  scenario.sequences["rolls"] = {rolls, false};
  return scenario;
}

bool entered(YabiaoRun& run, const std::string& scene) {
  const auto record = run.session.device->record();
  return std::any_of(record.begin(), record.end(),
                     [&](const sim::InputEvent& event) { return event.scene == scene; });
}

TEST(YabiaoTest, GradeSTakesTheHintAndTheRoadEndsAtTheReceivingPoint) {
  YabiaoRun run(escort());
  make(run);
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.count("开始执行押镖任务"), 1u);
  EXPECT_EQ(run.count("货物等级不满足（level_B），点击刷新..."), 1u);
  EXPECT_EQ(run.count("货物等级不满足（level_A），点击刷新..."), 1u);
  EXPECT_EQ(run.count("检测到货物等级: level_S，位置: (332, 232)，置信度: 1.00"), 1u);
  EXPECT_EQ(run.count("货物等级满足条件: level_S，停止刷新"), 2u);  // both cargoes
  EXPECT_EQ(run.count("点击出发按钮: (640, 630)"), 1u);
  EXPECT_EQ(run.taps_in("hint"), Lines{"640,428"});
  // The topmost of two options, counted once each.
  EXPECT_EQ(run.count("检测到 2 个选项，点击偏上的: (640, 230)"), 1u);
  EXPECT_FALSE(entered(run, "wrong_answer"));
  // The refresh event re-rolls the second cargo, which sets off with its hint.
  EXPECT_EQ(run.count("点击 refresh: (640, 355)"), 1u);
  EXPECT_EQ(run.count("检测到货物等级（_good）: level_A，位置: (932, 232)，置信度: 1.00"), 1u);
  EXPECT_EQ(run.count("点击 refresh_good: (945, 326)"), 1u);
  EXPECT_EQ(run.taps_in("second_S"), Lines{"640,628"});
  EXPECT_EQ(run.taps_in("hint2"), Lines{"640,428"});
  // The receiving point wins over the trader on the same frame.
  EXPECT_EQ(run.taps_in("road_3"), Lines{"1055,355"});
  EXPECT_FALSE(entered(run, "trader_met"));
  EXPECT_EQ(run.taps_in("reward_1"), Lines{"640,528"});
  EXPECT_EQ(run.taps_in("reward_2"), Lines{"640,528"});
  const Lines lines = run.lines();
  EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{kFirstDone, kYabiaoAllDone}));
  EXPECT_FALSE(run.script->double_run);
}

TEST(YabiaoTest, GradeSSSetsOffWithoutTheHint) {
  YabiaoRun run(escort("cargo_SS"));
  make(run);
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.count("货物等级满足条件: level_SS，停止刷新"), 1u);
  EXPECT_EQ(run.count("等待确认提示出现..."), 0u);
  EXPECT_EQ(run.lines().back(), kYabiaoAllDone);
}

TEST(YabiaoTest, ThreePassesWithoutAGradeLeaveTheEscortAndEndWithoutClosingLines) {
  YabiaoRun run(escort("cargo_empty"));
  make(run, std::nullopt, true);
  EXPECT_FALSE(run.run());
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(run.count("第 " + std::to_string(n) + " 次未检测到货物等级"), 1u);
  const Lines lines = run.lines();
  EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
            (Lines{"连续3次未检测到货物等级，视为已无押镖次数", "尝试退出押镖界面，返回主界面...",
                   "检测到 out.png（置信度: 1.00），点击: (1228, 48)"}));
  EXPECT_EQ(run.count(kFirstDone), 0u);
  EXPECT_EQ(run.session.device->current_scene(), "main_a");
}

TEST(YabiaoTest, DoubleRunEscortsTwiceFromTheNavigationScript) {
  YabiaoRun run(escort());
  make(run, std::nullopt, true);
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.count("开始执行脚本: 押镖导航"), 2u);
  EXPECT_EQ(run.count("连续模式：等待 5 秒后执行第二次押镖..."), 1u);
  const Lines lines = run.lines();
  EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"第二次押镖任务执行完毕", kYabiaoAllDone}));
  EXPECT_EQ(run.taps_in("reward_2").size(), 2u);
}

TEST(YabiaoTest, FailedSecondEscortPrintsAFailureLineNotTheClosingOnes) {
  auto scenario = escort("@arrivals");
  scenario.sequences["arrivals"] = {{"cargo_B", "cargo_empty"}, false};
  YabiaoRun run(std::move(scenario));
  make(run, std::nullopt, true);
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.count(kFirstDone), 1u);
  EXPECT_EQ(run.count("第二次押镖任务执行完毕"), 0u);
  EXPECT_EQ(run.count(kYabiaoAllDone), 0u);
  EXPECT_EQ(run.lines().back(), "第二次押镖任务未能完成");
}

TEST(YabiaoTest, StopWhileTheGradeIsReadEndsWithoutSettingOff) {
  YabiaoRun run(escort("cargo_B", {"cargo_A", "cargo_B"}));
  make(run);
  EXPECT_FALSE(run.run(60));
  EXPECT_EQ(run.lines().back(), "押镖刷新被中断");
  EXPECT_EQ(run.count("点击出发按钮: (640, 630)"), 0u);
  EXPECT_FALSE(entered(run, "hint"));
  for (const auto& event : run.session.device->events())
    EXPECT_LT(event.time, 60.0);
}

TEST(YabiaoTest, MissingGoButtonLeavesTheEscortInsteadOfWaiting) {
  YabiaoRun run(escort("cargo_S_nogo"));
  make(run);
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.count("未检测到出发按钮"), 5u);
  const Lines lines = run.lines();
  EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
            (Lines{"出发按钮始终未出现，退出押镖", "尝试退出押镖界面，返回主界面...",
                   "检测到 out.png（置信度: 1.00），点击: (1228, 48)"}));
  EXPECT_EQ(run.count(kFirstDone), 0u);
  EXPECT_LT(*run.time_of("出发按钮始终未出现，退出押镖"), 60.0);
}

TEST(YabiaoTest, NoPasswordSetSkipsTheDialogAndTypesNothing) {
  YabiaoRun run(escort("cargo_B", {"password"}));
  make(run);
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.count("检测到二级密码确认框（置信度: 1.00），开始输入密码"), 1u);
  EXPECT_EQ(run.count("未设置二级密码，跳过确认"), 1u);
  for (const auto& event : run.session.device->events())
    EXPECT_NE(event.kind, "text");
  EXPECT_EQ(run.session.device->typed_text(), "");
}

// Every line printed, and the line must not carry the password.
void expect_secret_kept(YabiaoRun& run, const std::string& password) {
  for (const auto& line : run.lines()) {
    EXPECT_EQ(line.find(password), std::string::npos) << line;
    EXPECT_EQ(line.find("rm a"), std::string::npos) << line;
  }
}

TEST(YabiaoTest, PasswordArrivesAsTypedTextAndNeverRunsOnTheDevice) {
  YabiaoRun run(escort("cargo_B", {"password"}));
  make(run, kYabiaoPassword);
  EXPECT_FALSE(run.run());
  std::vector<std::string> typed;
  for (const auto& event : run.session.device->events()) {
    if (event.kind == "text")
      typed.push_back(event.args.at(0));
  }
  EXPECT_EQ(typed, Lines{kYabiaoPassword});
  EXPECT_EQ(run.session.device->read_file("a"), std::optional<std::string>("keep me"));
  EXPECT_EQ(run.count("输入二级密码（6位）..."), 1u);
  EXPECT_EQ(run.taps_in("password_typed"), Lines{"640,426"});
  EXPECT_EQ(run.taps_in("password_ensure"), Lines{"640,426"});
  EXPECT_EQ(run.lines().back(), kYabiaoAllDone);
  expect_secret_kept(run, kYabiaoPassword);
}

TEST(YabiaoTest, WrongPasswordLeavesTheDialogOpen) {
  YabiaoRun run(escort("cargo_B", {"password"}));
  make(run, std::string("654321"));
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.session.device->typed_text(), "654321");
  EXPECT_FALSE(entered(run, "password_typed"));
  EXPECT_EQ(run.count("等待 tow_password_enter.png 超过 60 秒仍未出现，放弃等待"), 1u);
  expect_secret_kept(run, "654321");
}

TEST(YabiaoTest, SlowTextEntryTimesOutWithThePasswordMasked) {
  auto scenario = escort("cargo_B", {"password"});
  scenario.faults.slow.push_back({"input text", 30, -1, false});
  YabiaoRun run(std::move(scenario));
  make(run, kYabiaoPassword);
  EXPECT_FALSE(run.run());
  size_t timeouts = 0;
  for (const auto& line : run.lines()) {
    if (line.find("输入二级密码失败: 命令超时") == 0) {
      ++timeouts;
      EXPECT_NE(line.find("input text ******"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(timeouts, 1u);
  EXPECT_EQ(run.session.device->read_file("a"), std::optional<std::string>("keep me"));
  expect_secret_kept(run, kYabiaoPassword);
}

TEST(YabiaoTest, DistinctOptionsCountClustersOnce) {
  const cv::Size size(300, 60);
  auto at = [&](int x, int y, double score) { return MatchResult::at({x, y}, size, score); };
  struct Case {
    std::vector<MatchResult> positions;
    size_t distinct;
  };
  const std::vector<Case> cases = {
      {{}, 0},
      {{at(490, 200, 1.0), at(491, 200, 0.9), at(490, 201, 0.85)}, 1},
      {{at(490, 350, 1.0), at(490, 200, 0.99), at(491, 351, 0.9), at(489, 199, 0.8)}, 2},
      {{at(100, 100, 1.0), at(500, 100, 0.9)}, 2},
  };
  for (const auto& c : cases) {
    const auto kept = distinct_matches(c.positions, size);
    EXPECT_EQ(kept.size(), c.distinct);
    // Each cluster is given by its strongest position.
    if (!kept.empty()) {
      EXPECT_EQ(kept.front().confidence, c.positions.front().confidence);
    }
  }
}

}  // namespace
}  // namespace quillet
