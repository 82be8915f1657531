#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "support/arena_fixture.h"

namespace quillet {
namespace {

using testing::ArenaRun;
using Lines = std::vector<std::string>;

const std::string kArenaStopped = "竞技场自动战斗脚本已停止";

TEST(ArenaOptionsTest, Normalisation) {
  ArenaOptions odd;
  odd.battle_mode = "ranked";
  odd.max_matches = -4;
  auto normal = normalise_arena_options(odd);
  EXPECT_EQ(normal.battle_mode, "rank");
  EXPECT_EQ(normal.max_matches, 0);
  odd.battle_mode = "entertainment";
  EXPECT_EQ(normalise_arena_options(odd).battle_mode, "entertainment");
}

TEST(ArenaLoopTest, MatchLimitEndsAfterTheThirdMatchWithoutPlayingAgain) {
  ArenaOptions options;
  options.max_matches = 3;
  ArenaRun run("ready", {"victory", "defeat", "skipped"}, options);
  run.script->start();
  EXPECT_EQ(run.script->match_count, 3);
  EXPECT_EQ(run.script->win_count, 2);  // the skipped screen counts as a win
  EXPECT_EQ(run.script->loss_count, 1);
  EXPECT_EQ(run.taps_in("victory") + run.taps_in("defeat") + run.taps_in("skipped"), 2u);
  EXPECT_EQ(run.session.device->current_scene(), "skipped");
  EXPECT_EQ(run.count("已达到参与场数上限 (3场)，停止脚本"), 1u);
  EXPECT_EQ(run.printed.lines().back(), kArenaStopped);
  EXPECT_FALSE(run.script->running);
  EXPECT_EQ(run.count("战斗已结束（界面被跳过，判定为胜利）"), 1u);
}

TEST(ArenaLoopTest, TwoSkippedResultsReachTheWinLimitBeforePlayAgain) {
  ArenaOptions options;
  options.stop_on_wins = 2;
  ArenaRun run("ready", {"skipped"}, options);
  run.script->start();
  EXPECT_EQ(run.script->win_count, 2);
  EXPECT_EQ(run.taps_in("skipped"), 1u);
  EXPECT_EQ(run.count("已达到胜利场次目标 (2胜)，停止脚本"), 1u);
  EXPECT_EQ(run.index_of("准备开始下一场战斗", run.index_of("已达到胜利场次目标 (2胜)，停止脚本")),
            -1);
  EXPECT_EQ(run.printed.lines().back(), kArenaStopped);
}

TEST(ArenaLoopTest, LossesCountInTotal) {
  ArenaOptions options;
  options.stop_on_3_losses = true;
  ArenaRun run("ready", {"defeat", "defeat", "victory", "defeat"}, options);
  run.script->start();
  EXPECT_EQ(run.script->match_count, 4);
  EXPECT_EQ(run.script->loss_count, 3);
  EXPECT_EQ(run.script->win_count, 1);
  EXPECT_EQ(run.count("当前胜率: 1胜 3负"), 1u);
  EXPECT_EQ(run.count("已达到失败场次目标 (3负)，停止脚本"), 1u);
  EXPECT_EQ(run.taps_in("defeat") + run.taps_in("victory"), 3u);
}

TEST(ArenaLoopTest, EntertainmentModeTapsTheFixedPointWithoutLookingForTheButton) {
  ArenaOptions options;
  options.battle_mode = "entertainment";
  options.max_matches = 1;
  ArenaRun run("ready_without_button", {"victory"}, options);
  run.script->start();
  EXPECT_EQ(run.script->match_count, 1);
  auto events = run.session.device->events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].args, (Lines{"871", "663"}));
  EXPECT_EQ(run.count("点击娱乐战进行匹配，位置: (871, 663)"), 1u);
  for (const auto& line : run.printed.lines()) {
    EXPECT_EQ(line.find("开始匹配按钮"), std::string::npos) << line;
  }
  EXPECT_EQ(run.script->last_click_coords["rank_battle"],
            std::optional<cv::Point>(cv::Point(871, 663)));
}

TEST(ArenaLoopTest, MissingStartButtonRunsTheRecoveryOnTheFifthPass) {
  ArenaRun run("ready_without_button", {"victory"});
  run.stop_at(200);
  run.script->start();
  const long escalation = run.index_of("连续识别失败5次，开始轮询识别所有界面");
  ASSERT_GE(escalation, 0);
  auto lines = run.printed.lines();
  const auto missed = std::count(lines.begin(), lines.begin() + escalation, "未找到开始匹配按钮");
  EXPECT_EQ(missed, 5);
  EXPECT_EQ(std::count(lines.begin(), lines.begin() + escalation,
                       "三次未识别到开始匹配按钮，尝试使用上次的坐标"),
            5);
  EXPECT_EQ(lines[escalation + 1], "开始轮询识别所有jjc模板...");
  EXPECT_EQ(run.index_of("当前位于竞技场准备界面", escalation), escalation + 4);
  EXPECT_EQ(lines.back(), kArenaStopped);
}

TEST(ArenaLoopTest, BattleTimeLimitCountsNothingAndReturnsToMatchmaking) {
  ArenaRun run("ready", {"victory"}, {}, {"battle_endless"});
  run.stop_at(700);
  run.script->start();
  const long timeout = run.index_of("战斗超时");
  ASSERT_GE(timeout, 0);
  EXPECT_EQ(run.script->win_count, 0);
  EXPECT_EQ(run.script->loss_count, 0);
  EXPECT_EQ(run.script->match_count, 0);
  // The next pass waits for matchmaking again instead of the preparation screen.
  EXPECT_EQ(run.index_of("检测到竞技场准备界面", timeout), -1);
  EXPECT_GT(run.index_of("匹配成功，战斗即将开始", timeout), timeout);
}

TEST(ArenaLoopTest, MatchmakingTimeoutCancelsAndGoesBackToPreparation) {
  ArenaRun run("ready", {"victory"}, {}, {"matching"});
  run.stop_at(300);
  run.script->start();
  const long timeout = run.index_of("匹配超时");
  ASSERT_GE(timeout, 0);
  // The game would go on matching: the cancel button takes it back.
  EXPECT_EQ(run.printed.lines()[timeout + 1], "取消匹配，点击位置: (630, 627)");
  EXPECT_EQ(run.printed.lines()[timeout + 2], "匹配失败，重新开始");
  EXPECT_EQ(run.index_of("检测到竞技场准备界面", timeout), timeout + 4);
  EXPECT_EQ(run.taps_in("matching"), run.count("匹配超时"));
}

// Matchmaking that outlasts the wait: without the cancel the battle starts
// behind a loop that looks for the preparation screen, and nothing is counted.
TEST(ArenaLoopTest, MatchmakingThatOutlastsTheWaitEndsInACountedMatch) {
  ArenaOptions options;
  options.max_matches = 1;
  ArenaRun run("ready", {"victory"}, options, {"battle"}, 5000, [](sim::Scenario& scenario) {
    sim::Scene slow = scenario.scenes.at("matching");
    slow.name = "slow_matching";
    slow.timer->after = 125;
    slow.timer->target = "battle";
    scenario.scenes["slow_matching"] = slow;
    scenario.sequences["starts"] = {{"slow_matching", "matching"}, false};
    scenario.scenes.at("ready").sprites.at(1).on_tap = "@starts";
  });
  run.script->start();
  EXPECT_EQ(run.count("匹配超时"), 1u);
  EXPECT_EQ(run.taps_in("slow_matching"), 1u);
  EXPECT_EQ(run.script->match_count, 1);
  EXPECT_EQ(run.script->win_count, 1);
  EXPECT_EQ(run.count("已达到参与场数上限 (1场)，停止脚本"), 1u);
  EXPECT_LT(run.now(), 400);
}

// A battle already over right after the auto-battle tap skips the beg step:
// replayed blind on the result screen, its taps could press play again.
TEST(ArenaLoopTest, BegFollowsAutoBattleOnlyWhileTheBattleGoesOn) {
  struct Case {
    const char* name;
    const char* after_auto_battle;  // where the auto-battle tap leads
    bool begs;
  };
  for (const Case& c : {Case{"battle goes on", "fighting", true},
                        Case{"battle already ended", "@results", false}}) {
    SCOPED_TRACE(c.name);
    ArenaOptions options;
    options.beg_in_battle = true;
    options.beg_template = "求饶-认输表情";
    options.max_matches = 1;
    const std::string target = c.after_auto_battle;
    ArenaRun run("ready", {"victory"}, options, {"battle"}, 5000, [&](sim::Scenario& scenario) {
      scenario.scenes.at("battle").taps.at(0).target = target;
    });
    run.script->start();
    EXPECT_EQ(run.count("点击自动战斗后检测到战斗已结束（victory）"), c.begs ? 0u : 1u);
    EXPECT_EQ(run.count("执行求饶操作: 求饶-认输表情"), c.begs ? 1u : 0u);
    if (!c.begs) {
      EXPECT_EQ(run.taps_in("victory"), 0u);  // nothing tapped on the result screen
    }
    EXPECT_EQ(run.script->win_count, 1);
    EXPECT_EQ(run.script->match_count, 1);
  }
}

TEST(ArenaLoopTest, StopDuringAnyWaitEndsTheRun) {
  // Preparation, matchmaking, the opening's pause, the battle wait, play again.
  for (double at : {0.1, 2.5, 6.0, 20.0, 48.0}) {
    SCOPED_TRACE(at);
    ArenaRun run("ready", {"victory"});
    run.stop_at(at);
    run.script->start();
    EXPECT_EQ(run.printed.lines().back(), kArenaStopped);
    EXPECT_LT(run.now(), at + 12);
    EXPECT_FALSE(run.script->running);
  }
}

TEST(ArenaLoopTest, StopFromAnotherThread) {
  ArenaRun run("ready", {"victory"});
  std::mutex mutex;
  std::condition_variable matched;
  bool seen = false;
  auto previous = set_print_sink([&](const std::string& line) {
    if (line == "匹配成功，战斗即将开始") {
      std::lock_guard<std::mutex> lock(mutex);
      seen = true;
      matched.notify_all();
    }
  });
  std::thread worker([&] { run.script->start(); });
  {
    std::unique_lock<std::mutex> lock(mutex);
    matched.wait(lock, [&] { return seen; });
  }
  run.script->stop();
  worker.join();
  set_print_sink(std::move(previous));
  EXPECT_FALSE(run.script->running);
  EXPECT_LT(run.now(), 5000);  // ended by the stop, not the deadline
}

// The rough game: no capture is pixel-perfect, the first tap lands after its
// caller gave up, and a battle is lost when the auto-battle tap never arrives.
TEST(ArenaRoughGameTest, ALateFirstTapAndWobblingScreensStillCountEveryMatch) {
  ArenaOptions options;
  options.max_matches = 3;
  ArenaRun run("ready", {"victory", "defeat", "skipped"}, options, {"battle"}, 5000, {},
               "arena_rough.json");
  run.script->start();
  EXPECT_EQ(run.script->match_count, 3);
  EXPECT_EQ(run.script->win_count, 2);
  EXPECT_EQ(run.script->loss_count, 1);
  const auto events = run.session.device->events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].scene, "ready");  // the start tap, cut at 20 s, landed at 25 s
  EXPECT_NEAR(events[0].time, 25.5, 0.6);
  size_t scores = 0;
  for (const auto& line : run.printed.lines()) {
    if (line.find("置信度: ") == std::string::npos)
      continue;
    ++scores;
    EXPECT_EQ(line.find("置信度: 1.00"), std::string::npos) << line;
  }
  EXPECT_GE(scores, 6u);
}

TEST(ArenaRoughGameTest, ALostAutoBattleTapLosesTheBattle) {
  ArenaOptions options;
  options.max_matches = 1;
  ArenaRun run(
      "ready", {"victory"}, options, {"battle"}, 5000,
      [](sim::Scenario& scenario) {
        scenario.faults.slow.push_back({"input tap 585 650", 25, -1, false});
      },
      "arena_rough.json");
  run.script->start();
  EXPECT_EQ(run.script->match_count, 1);
  EXPECT_EQ(run.script->loss_count, 1);
  EXPECT_EQ(run.script->win_count, 0);
  EXPECT_EQ(run.count("战斗失败！"), 1u);
}

}  // namespace
}  // namespace quillet
