// The recovery ladder on the simulated game in virtual time: a chore begun
// again from the main screen, the pipeline's interrupted stage begun again
// (and the finished ones not), the arena navigated back to, a kind that
// cannot be reached ending clearly, the caps in a row and per hour, and a
// stop on the ladder that sends nothing more.
#include <gtest/gtest.h>

#include "scripts/arena/arena_script.h"
#include "scripts/common/script_registry.h"
#include "scripts/daily/alliance_script.h"
#include "scripts/daily/daily_stages.h"
#include "watchdog/watched_script.h"
#include "watchdog_fixture.h"

namespace quillet {
namespace {

using testing::looking_kind;
using testing::WatchedGame;

// The game crashes one second after the scene `scene` is first entered
// (its first look or input there), once.
void crash_in(WatchedGame& game, const std::string& scene, int nth = 1) {
  auto seen = std::make_shared<int>(0);
  auto last = std::make_shared<std::string>();
  game.session.device->set_record_listener(
      [device = game.session.device.get(), scene, nth, seen, last](const sim::InputEvent& e) {
        if (e.scene == scene && *last != scene && ++*seen == nth) {
          const double at = e.time + 1;
          device->with_faults([at](sim::Faults& f) { f.crashes.push_back(at); });
        }
        *last = e.scene;
      });
}

WatchedKind watched_alliance() {
  WatchedKind kind = watched_kind("alliance");
  kind.create = [](const Runtime& runtime) {
    auto script = std::make_shared<AllianceScript>("", "adb", std::nullopt, runtime);
    return as_script(script);
  };
  return kind;
}

TEST(WatchdogLadder, AChoreBeginsAgainFromTheMainScreen) {
  WatchedGame game;
  crash_in(game, "trial_auto");
  Watchdog watchdog(watched_alliance(), game.settings, game.session.runtime);
  EXPECT_EQ(watchdog.run(), WatchOutcome::kFinished);
  EXPECT_EQ(game.count_prefix("[看门狗] 检测到游戏已退出"), 1u);
  EXPECT_EQ(game.count("[看门狗] 游戏已回到主界面"), 1u);
  EXPECT_EQ(game.count("[看门狗] 恢复完成，重新开始联军试炼"), 1u);
  EXPECT_EQ(game.count("开始执行忍界联军日常任务"), 2u);
  EXPECT_EQ(game.count("本次联军试炼：胜利"), 1u);
  EXPECT_EQ(game.times_of("am", "start").size(), 1u);
}

TEST(WatchdogLadder, ThePipelineBeginsItsInterruptedStageAgainAndNotTheFinishedOnes) {
  WatchedGame game;
  crash_in(game, "sa_fighting");
  DailyCombinationOptions options;
  options.skip_ninja_fragments = true;
  options.stage_wrapper = watched_stages(game.settings);
  auto pipeline = make_daily_combination(options, game.session.runtime);
  // Weakly: a stop the run ends before would keep the pipeline (and the
  // device it holds) alive through the clock's queue.
  game.session.clock->call_at(3000, [weak = std::weak_ptr<DailyCombinationScript>(pipeline)] {
    if (auto running = weak.lock())
      running->stop();
  });
  pipeline->start();
  EXPECT_EQ(game.count("[阶段1/4] 联军试炼执行完成"), 1u);
  EXPECT_EQ(game.count("开始执行忍界联军日常任务"), 1u) << "the finished stage is not run again";
  EXPECT_EQ(game.count("\n[阶段2/4] 开始执行生存探险..."), 1u);
  EXPECT_EQ(game.count("[看门狗] 恢复完成，重新开始生存探险"), 1u);
  EXPECT_EQ(game.count("日常组合技执行完成"), 1u);
  EXPECT_EQ(game.times_of("am", "force-stop").size(), 1u);
}

TEST(WatchdogLadder, TheArenaIsNavigatedBackToAndGoesOn) {
  WatchedGame game([](sim::Scenario& s) { s.start = "ready"; });  // the arena's own screen
  crash_in(game, "battle", 2);
  WatchedKind kind = watched_kind("arena");
  kind.create = [](const Runtime& runtime) {
    ArenaOptions options;
    options.max_matches = 3;
    auto script = std::make_shared<ArenaScript>("", "adb", options, runtime);
    return as_script(script);
  };
  Watchdog watchdog(kind, game.settings, game.session.runtime);
  EXPECT_EQ(watchdog.run(), WatchOutcome::kFinished);
  EXPECT_EQ(game.count("[看门狗] 从主界面前往竞技场入口"), 1u);
  EXPECT_EQ(game.count("[导航] 已进入竞技场界面"), 1u);
  EXPECT_EQ(game.count("[看门狗] 恢复完成，重新开始竞技场"), 1u);
  EXPECT_EQ(game.times_of("am", "start").size(), 1u);
  EXPECT_EQ(game.count("已达到参与场数上限 (3场)，停止脚本"), 1u);
}

TEST(WatchdogLadder, AKindThatCannotBeReachedFromTheMainScreenEndsClearly) {
  WatchedGame game([](sim::Scenario& s) { s.faults.crashes = {50}; });
  Watchdog watchdog(looking_kind("peak_trial", 200), game.settings, game.session.runtime);
  EXPECT_EQ(watchdog.run(), WatchOutcome::kGaveUp);
  EXPECT_EQ(
      game.count("[看门狗] 巅峰试炼无法从主界面自动进入，运行结束（请手动进入其界面后重新启动）"),
      1u);
  EXPECT_EQ(game.session.device->current_scene(), "main_a") << "the game is left running";
}

TEST(WatchdogLadder, RecoveriesThatFailInARowEndTheRunWithANotice) {
  // The relaunched game never shows its main screen.
  WatchedGame game([](sim::Scenario& s) {
    s.faults.crashes = {50};
    s.game->main = "trial";
  });
  std::vector<std::string> notices;
  game.settings.notify = [&notices](const std::string& line) { notices.push_back(line); };
  WatchedKind kind = looking_kind("alliance", 200);
  kind.bounds.main_screen_seconds = 30;
  Watchdog watchdog(kind, game.settings, game.session.runtime);
  EXPECT_EQ(watchdog.run(), WatchOutcome::kGaveUp);
  EXPECT_EQ(game.count("[看门狗] 30 秒内未见到游戏主界面"), 3u);
  EXPECT_EQ(game.times_of("am", "start").size(), 3u);
  EXPECT_EQ(notices, std::vector<std::string>{"[看门狗] 连续 3 次恢复失败，联军试炼运行结束"});
}

TEST(WatchdogLadder, TooManyRecoveriesInAnHourEndTheRun) {
  WatchedGame game([](sim::Scenario& s) { s.faults.crashes = {50, 250, 450, 650}; });
  game.settings.caps.per_hour = 3;
  WatchedKind kind = looking_kind("alliance", 3000);
  kind.bounds.frozen_seconds = 1e6;  // the game's menus are still; only the crashes count
  Watchdog watchdog(kind, game.settings, game.session.runtime);
  EXPECT_EQ(watchdog.run(), WatchOutcome::kGaveUp);
  EXPECT_EQ(watchdog.recoveries(), 3);
  EXPECT_EQ(game.count("[看门狗] 一小时内已恢复 3 次，超过上限，联军试炼运行结束"), 1u);
  EXPECT_EQ(game.times_of("am", "start").size(), 3u);
}

TEST(WatchdogLadder, AStopOnTheLadderSendsNothingMore) {
  WatchedGame game([](sim::Scenario& s) { s.faults.crashes = {50}; });
  Watchdog watchdog(looking_kind("alliance", 400), game.settings, game.session.runtime);
  game.session.device->set_event_listener([&watchdog](const sim::InputEvent& e) {
    if (e.kind == "am" && e.args[0] == "force-stop")
      watchdog.stop();
  });
  EXPECT_EQ(watchdog.run(), WatchOutcome::kStopped);
  const auto events = game.session.device->events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().kind, "am");
  EXPECT_EQ(events.back().args[0], "force-stop");
}

TEST(WatchdogLadder, AStopBeforeTheRunIsKept) {
  WatchedGame game;
  Watchdog watchdog(looking_kind("alliance", 400), game.settings, game.session.runtime);
  watchdog.stop();
  EXPECT_EQ(watchdog.run(), WatchOutcome::kStopped);
  EXPECT_TRUE(game.session.device->record().empty());
}

// Every kind says how it is watched: a kind left on the defaults would end
// its runs after a relaunch without a word of why it could not go on.
TEST(WatchdogLadder, EveryKindOfTheRegistryHasItsWatchProfile) {
  for (const ScriptKind& kind : script_kinds()) {
    SCOPED_TRACE(kind.id);
    EXPECT_FALSE(kind.watch.label.empty());
    if (kind.watch.entry.kind == KindEntry::Kind::kNavigated)
      EXPECT_TRUE(kind.watch.entry.navigate);
  }
  EXPECT_TRUE(find_script_kind("daily_combination")->watch.watched_by_stages);
  EXPECT_EQ(watched_kind("arena").entry.kind, KindEntry::Kind::kNavigated);
  EXPECT_EQ(watched_kind("no_such_kind").entry.kind, KindEntry::Kind::kManual);
}

}  // namespace
}  // namespace quillet
