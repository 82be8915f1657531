// Each sign the watchdog acts on, on the simulated game in virtual time: a
// crash and another app in front (the game gone), a frozen screen and the
// same tap over and over (frozen), failing captures (unreachable), each
// seen within its bound; and the rungs for each: relaunch, or the link.
#include <gtest/gtest.h>

#include "watchdog/watching_runner.h"
#include "watchdog_fixture.h"

namespace quillet {
namespace {

using testing::looking_kind;
using testing::WatchedGame;

struct SignalCase {
  const char* name;
  std::function<void(sim::Scenario&)> fault;
  std::function<void(WatchedKind&)> kind_change;
  bool taps = false;
  std::string line;    // the watchdog's line, its beginning
  double from, until;  // when the act (the force-stop) must come
};

TEST(WatchdogSignals, EachSignIsSeenWithinItsBoundAndTheGameRelaunched) {
  const SignalCase cases[] = {
      {"a crash",
       [](sim::Scenario& s) { s.faults.crashes = {50}; },
       {},
       false,
       "[看门狗] 检测到游戏已退出（游戏进程 com.game.ninja 不在运行）",
       50,
       50 + 30 + 3},
      {"another app in front",
       [](sim::Scenario& s) {
         sim::Scene store;
         store.name = "store";
         store.app = "com.android.vending";
         s.scenes["store"] = store;
         s.popups = {{40, "store"}};
       },
       {},
       false,
       "[看门狗] 检测到游戏已退出（前台应用为 com.android.vending）",
       40,
       40 + 30 + 3},
      // A live screen (the main screen blinks every second) that stops at 30 s.
      {"a still screen",
       [](sim::Scenario& s) {
         sim::Scene blink = s.scenes.at("main_a");
         blink.name = "main_a_blink";
         blink.fills.push_back({sim::Fill::Kind::kRect, {600, 300, 80, 80}, {250, 250, 250}, {}});
         blink.timer = sim::Timer{1, "main_a", {}, std::nullopt};
         s.scenes["main_a_blink"] = blink;
         s.scenes.at("main_a").timer = sim::Timer{1, "main_a_blink", {}, std::nullopt};
         s.faults.freezes = {{30, 5000}};
       },
       [](WatchedKind& k) { k.bounds.frozen_seconds = 120; }, false,
       "[看门狗] 检测到画面卡住（画面已 12", 30 + 120 - 5, 30 + 120 + 3},
      {"the same tap over and over",
       {},
       [](WatchedKind& k) { k.bounds.frozen_seconds = 1e6; },
       true,
       "[看门狗] 检测到画面卡住（同一位置 (640, 360) 已点击 15 次，画面没有变化）",
       25,
       40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WatchedGame game(c.fault);
    // Shorter than the chore's still-screen bound: the game's menus are still.
    WatchedKind kind = looking_kind("alliance", 200, 2, c.taps);
    if (c.kind_change)
      c.kind_change(kind);
    Watchdog watchdog(kind, game.settings, game.session.runtime);
    EXPECT_EQ(watchdog.run(), WatchOutcome::kFinished);
    EXPECT_EQ(game.count_prefix(c.line), 1u);
    const auto stops = game.times_of("am", "force-stop");
    EXPECT_EQ(stops.size(), 1u);
    if (!stops.empty()) {
      EXPECT_GE(stops[0], c.from);
      EXPECT_LE(stops[0], c.until);
    }
    EXPECT_EQ(game.times_of("am", "start").size(), 1u);
    EXPECT_EQ(game.count("[看门狗] 恢复完成，重新开始联军试炼"), 1u);
    EXPECT_EQ(watchdog.recoveries(), 1);
    // The act and its evidence: one folder for the sign.
    EXPECT_EQ(game.evidence_folders(), 1u);
  }
}

TEST(WatchdogSignals, AnUnreachableDeviceIsNeverRelaunched) {
  WatchedGame game([](sim::Scenario& s) { s.faults.capture_failures = {{20, 1e6}}; });
  game.settings.device_id = "emulator-5554";
  WatchedKind kind = looking_kind("alliance", 400);
  kind.bounds.unreachable_seconds = 60;
  std::string notified;
  game.settings.notify = [&notified](const std::string& line) { notified = line; };
  Watchdog watchdog(kind, game.settings, game.session.runtime);
  EXPECT_EQ(watchdog.run(), WatchOutcome::kGaveUp);
  EXPECT_EQ(game.count_prefix("[看门狗] 检测到设备无法访问（截图已连续 6"), 1u);
  // Not a network serial: no connect, only the reconnect, then the end.
  EXPECT_EQ(game.count_prefix("[看门狗] 设备无法访问，执行 adb connect"), 0u);
  EXPECT_EQ(game.count("[看门狗] 执行 adb reconnect emulator-5554"), 1u);
  EXPECT_EQ(notified, "[看门狗] 设备仍无法连接，联军试炼运行结束");
  EXPECT_TRUE(game.times_of("am").empty());
  EXPECT_TRUE(game.times_of("monkey").empty());
}

TEST(WatchdogSignals, ADroppedLinkComesBackWithAdbConnectAndTheRunBeginsAgain) {
  WatchedGame game([](sim::Scenario& s) {
    s.devices = {{"127.0.0.1:5555", "device"}};
    s.faults.drops = {60};
  });
  game.settings.device_id = "127.0.0.1:5555";
  WatchedKind kind = looking_kind("alliance", 300);
  kind.bounds.unreachable_seconds = 30;
  Watchdog watchdog(kind, game.settings, game.session.runtime);
  EXPECT_EQ(watchdog.run(), WatchOutcome::kFinished);
  EXPECT_EQ(game.count("[看门狗] 设备无法访问，执行 adb connect 127.0.0.1:5555"), 1u);
  EXPECT_EQ(game.count("[看门狗] 执行 adb reconnect 127.0.0.1:5555"), 0u);
  EXPECT_EQ(game.count("[看门狗] 设备连接已恢复，重新开始联军试炼"), 1u);
  EXPECT_TRUE(game.times_of("am").empty()) << "the game was never touched";
}

TEST(WatchdogSignals, WithoutTheGamesIdentityItSaysSoOnceAndEndsAtTheFirstFreeze) {
  WatchedGame game([](sim::Scenario& s) { s.faults.crashes = {50}; });
  game.settings.game = {};
  WatchedKind kind = looking_kind("alliance", 1000);
  kind.bounds.frozen_seconds = 60;
  Watchdog watchdog(kind, game.settings, game.session.runtime);
  EXPECT_EQ(watchdog.run(), WatchOutcome::kGaveUp);
  EXPECT_EQ(game.count("[看门狗] 未设置游戏包名，游戏退出或卡住时无法自动重启"), 1u);
  EXPECT_EQ(game.count_prefix("[看门狗] 检测到画面卡住"), 1u);
  EXPECT_EQ(game.count("[看门狗] 未设置游戏包名，无法重启游戏，联军试炼运行结束"), 1u);
  EXPECT_TRUE(game.times_of("am").empty());
}

TEST(WatchdogSignals, ResumedActivityIsReadFromEitherForm) {
  EXPECT_EQ(
      parse_resumed_activity(
          "  mResumedActivity: ActivityRecord{8c3f1b2 u0 com.game.ninja/.MainActivity t12}\n"),
      "com.game.ninja/.MainActivity");
  EXPECT_EQ(parse_resumed_activity("x\n  ResumedActivity: ActivityRecord{1 u0 a.b/c.D t3}\n"),
            "a.b/c.D");
  EXPECT_EQ(parse_resumed_activity("mResumedActivity: null\n"), std::nullopt);
  EXPECT_EQ(parse_resumed_activity(""), std::nullopt);
}

}  // namespace
}  // namespace quillet
