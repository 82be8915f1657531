// The simulated device's game lifecycle: launch into a splash and then the
// main scene, force-stop, pidof and dumpsys answers, and the faults crash,
// freeze and drop, all in virtual time through the in-process adb front.
#include <gtest/gtest.h>

#include "sim_runner.h"
#include "sim_session.h"

namespace quillet {
namespace {

const char* const kGame = R"({
  "name": "lifecycle",
  "devices": [{"serial": "127.0.0.1:5555"}],
  "start": "home",
  "game": {"package": "com.game.ninja", "activity": ".MainActivity", "splash_seconds": 5},
  "scenes": {
    "home": {"background": {"seed": 3, "tone": [90, 120, 60]},
             "taps": [{"rect": [0, 0, 100, 100], "goto": "store"}],
             "timer": {"after": 1000, "goto": "store"}},
    "store": {"background": {"seed": 4}, "app": "com.android.vending"}
  },
  "faults": {"crash": [{"at": 50}], "freeze": [{"from": 100, "until": 200}], "drop": [{"at": 300}]}
})";

struct Device {
  sim::SimSession session = sim::make_sim_session(sim::parse_scenario(kGame));
  ProcessResult adb(std::vector<std::string> args) {
    args.insert(args.begin(), {"adb", "-s", "127.0.0.1:5555"});
    return session.runtime.runner->run(args, 30);
  }
  std::string shell(const std::string& line) { return adb({"shell", line}).out; }
  void at(double seconds) { session.clock->sleep(seconds - session.clock->monotonic()); }
  std::string scene() { return session.device->current_scene(); }
  std::string capture() { return adb({"exec-out", "screencap", "-p"}).out; }
};

TEST(SimGameLifecycle, AnswersPidofAndDumpsysWhileTheGameRuns) {
  Device d;
  EXPECT_FALSE(d.shell("pidof com.game.ninja").empty());
  EXPECT_NE(d.shell("dumpsys activity activities")
                .find("mResumedActivity: ActivityRecord{8c3f1b2 u0 com.game.ninja/.MainActivity"),
            std::string::npos);
  EXPECT_EQ(d.adb({"shell", "pidof", "com.other.app"}).exit_code, 1);
  d.adb({"shell", "input", "tap", "10", "10"});  // the game opens the store
  EXPECT_NE(d.shell("dumpsys activity activities").find("u0 com.android.vending/"),
            std::string::npos);
}

TEST(SimGameLifecycle, ForceStopShowsTheLauncherAndALaunchGoesThroughTheSplash) {
  for (const std::string launch :
       {"am start -n com.game.ninja/.MainActivity",
        "am start -n com.game.ninja/com.game.ninja.MainActivity",
        "monkey -p com.game.ninja -c android.intent.category.LAUNCHER 1"}) {
    Device d;
    const std::string pid = d.shell("pidof com.game.ninja");
    d.shell("am force-stop com.game.ninja");
    EXPECT_EQ(d.scene(), "game_launcher");
    EXPECT_EQ(d.adb({"shell", "pidof", "com.game.ninja"}).exit_code, 1);
    EXPECT_NE(d.shell("dumpsys activity activities").find("com.android.launcher3/.Launcher"),
              std::string::npos);
    EXPECT_TRUE(d.adb({"shell", launch}).ok()) << launch;
    EXPECT_EQ(d.scene(), "game_splash") << launch;
    EXPECT_NE(d.shell("pidof com.game.ninja"), pid) << "a fresh process";
    d.at(d.session.clock->monotonic() + 5.1);
    EXPECT_EQ(d.scene(), "home") << launch;
  }
}

TEST(SimGameLifecycle, AnUnknownActivityIsRefused) {
  Device d;
  auto reply = d.adb({"shell", "am start -n com.game.ninja/.Nope"});
  EXPECT_NE(reply.err.find("does not exist"), std::string::npos);
  EXPECT_EQ(d.scene(), "home");
}

TEST(SimGameLifecycle, ACrashKillsTheProcessAtItsTime) {
  Device d;
  d.at(49);
  EXPECT_EQ(d.scene(), "home");
  d.at(51);
  EXPECT_EQ(d.scene(), "game_launcher");
  EXPECT_EQ(d.adb({"shell", "pidof", "com.game.ninja"}).exit_code, 1);
}

TEST(SimGameLifecycle, AFrozenScreenRepeatsItsPictureIgnoresInputAndEndsWithAForceStop) {
  Device d;
  d.shell("monkey -p com.game.ninja -c android.intent.category.LAUNCHER 1");
  d.at(110);
  ASSERT_EQ(d.scene(), "home");
  const std::string first = d.capture();
  d.adb({"shell", "input", "tap", "10", "10"});
  EXPECT_EQ(d.scene(), "home") << "input is ignored";
  EXPECT_EQ(d.capture(), first);
  EXPECT_FALSE(d.shell("pidof com.game.ninja").empty()) << "the process lives on";
  d.shell("am force-stop com.game.ninja");
  d.shell("am start -n com.game.ninja/.MainActivity");
  d.at(120);
  d.adb({"shell", "input", "tap", "10", "10"});
  EXPECT_EQ(d.scene(), "store") << "after a force-stop the game answers again";
}

TEST(SimGameLifecycle, ADroppedLinkComesBackWithConnectOrReconnect) {
  for (const bool reconnect : {false, true}) {
    Device d;
    d.at(301);
    EXPECT_EQ(d.adb({"devices"}).out.find("127.0.0.1:5555"), std::string::npos);
    auto refused = d.adb({"shell", "echo", "hi"});
    EXPECT_NE(refused.err.find("not found"), std::string::npos);
    if (reconnect) {
      d.adb({"reconnect"});
    } else {
      EXPECT_NE(d.session.runtime.runner->run({"adb", "connect", "127.0.0.1:5555"}, 30)
                    .out.find("connected to 127.0.0.1:5555"),
                std::string::npos);
    }
    EXPECT_EQ(d.shell("echo hi"), "hi\n");
    EXPECT_EQ(d.session.device->drops_so_far(), 1);
  }
}

}  // namespace
}  // namespace quillet
