// The watchdog over Debian's adb client and quillet-simdevice, in real time:
// a crash in the middle of the arena is relaunched and the arena goes on; a
// dropped link comes back with `adb connect`. Bounds are cut short so that
// each test takes a minute or two.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "adb/screenshot.h"
#include "e2e_fixture.h"
#include "scripts/arena/arena_script.h"
#include "support/print_capture.h"
#include "watchdog/watchdog.h"
#include "watchdog/watched_kind.h"

namespace quillet::e2e {
namespace {

using ::testing::HasSubstr;

std::string pipeline_scenario() {
  return get_resource_path("tests/scenarios/daily_pipeline.json");
}

// Looks at the device's screen twice a second for 15 seconds, or until stopped.
class LookingScript : public Script {
 public:
  LookingScript(std::string serial, Runtime runtime)
      : serial_(std::move(serial)), runtime_(std::move(runtime)) {}
  void start() override {
    Screenshot screen("adb", serial_, std::nullopt, runtime_);
    const double end = runtime_.clock->monotonic() + 15;
    while (running_ && runtime_.clock->monotonic() < end) {
      screen.capture_frame();
      runtime_.clock->sleep(0.5);
    }
  }
  void stop() override { running_ = false; }
  bool running() const override { return running_.load(); }

 private:
  std::string serial_;
  Runtime runtime_;
  std::atomic<bool> running_{true};
};

WatchdogSettings settings_for(const AdbTestbed& bed) {
  WatchdogSettings settings;
  settings.device_id = bed.serial();
  settings.game = {"com.game.ninja", ".MainActivity"};
  return settings;
}

TEST_F(E2eTest, ACrashInTheMiddleOfTheArenaIsRelaunchedAndTheArenaGoesOn) {
  const std::string scenario = scenario_variant(pipeline_scenario(), [](nlohmann::json& s) {
    s["start"] = "ready";
    s["game"] = {{"package", "com.game.ninja"}, {"main", "main_a"}, {"splash_seconds", 2}};
    s["faults"] = {{"crash", {{{"at", 15}}}}};
  });
  ASSERT_TRUE(start(scenario)) << bed->failure();
  testing::PrintCapture printed;
  WatchedKind kind = watched_kind("arena");
  kind.bounds.game_check_seconds = 3;
  const std::string serial = bed->serial();
  kind.create = [serial](const Runtime& runtime) {
    ArenaOptions options;
    options.max_matches = 1;
    auto script = std::make_shared<ArenaScript>(serial, "adb", options, runtime);
    return as_script(script);
  };
  Watchdog watchdog(kind, settings_for(*bed), Runtime::system());
  EXPECT_EQ(watchdog.run(), WatchOutcome::kFinished);
  EXPECT_EQ(printed.count_prefix("[看门狗] 检测到游戏已退出"), 1u);
  EXPECT_TRUE(printed.contains("[看门狗] 恢复完成，重新开始竞技场"));
  EXPECT_TRUE(printed.contains("已达到参与场数上限 (1场)，停止脚本"));
  EXPECT_THAT(bed->daemon().output(), HasSubstr("event am [\"force-stop\",\"com.game.ninja\"]"));
  EXPECT_THAT(bed->daemon().output(),
              HasSubstr("event am [\"start\",\"-n\",\"com.game.ninja/.MainActivity\"]"));
}

// Debian's adb server (29) connects a TCP device again by itself once its
// transport closes; whichever comes first, its reconnect or the watchdog's
// `adb connect`, the run goes on and the game is never relaunched.
TEST_F(E2eTest, ADroppedLinkComesBackAndTheRunGoesOn) {
  const std::string scenario = scenario_variant(demo_scenario(), [](nlohmann::json& s) {
    s["faults"] = {{"drop", {{{"at", 6}}}}};
  });
  ASSERT_TRUE(start(scenario)) << bed->failure();
  testing::PrintCapture printed;
  WatchedKind kind = watched_kind("alliance");
  kind.bounds.unreachable_seconds = 3;
  const std::string serial = bed->serial();
  kind.create = [serial](const Runtime& runtime) {
    return std::make_shared<LookingScript>(serial, runtime);
  };
  WatchdogSettings settings = settings_for(*bed);
  settings.game = {};  // the demo game is no app: only the link is watched
  Watchdog watchdog(kind, settings, Runtime::system());
  EXPECT_EQ(watchdog.run(), WatchOutcome::kFinished);
  if (printed.contains("[看门狗] 设备无法访问，执行 adb connect " + serial))
    EXPECT_TRUE(printed.contains("[看门狗] 设备连接已恢复，重新开始联军试炼"));
  EXPECT_THAT(bed->daemon().output(), HasSubstr("link dropped: closing its transports"));
  EXPECT_THAT(bed->daemon().output(), HasSubstr("[conn 2] shell v2: screencap"));
  EXPECT_THAT(bed->daemon().output(), ::testing::Not(HasSubstr("event am")));
}

}  // namespace
}  // namespace quillet::e2e
