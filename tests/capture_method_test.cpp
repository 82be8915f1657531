// The choice of capture method when a device is first captured: measured in
// virtual time against the simulated device, whose scenario makes each way
// of capturing slower or faster; the fallback to `shell screencap -p`; and
// the switches that keep that method alone.
#include <gtest/gtest.h>

#include <cstdlib>

#include "adb/capture_method.h"
#include "adb/capture_way.h"
#include "adb/screenshot.h"
#include "cli/cli_app.h"
#include "support/arena_fixture.h"
#include "support/fake_runner.h"
#include "support/mat_compare.h"
#include "support/png_fixtures.h"
#include "support/print_capture.h"
#include "support/sim_fixture.h"

namespace quillet {
namespace {

using testing::bit_equal;
using Lines = std::vector<std::string>;

const char* const kSerial = "emulator-5554";
const std::string kRawFastest =
    R"("capture_delay": {"shell screencap -p": 0.3, "exec-out screencap -p": 0.3,
                         "exec-out screencap": 0})";

// One still screen; `extra` adds scenario keys.
struct StillDevice {
  testing::PrintCapture printed;
  sim::SimSession session;
  std::shared_ptr<CaptureMethodRegistry> methods = std::make_shared<CaptureMethodRegistry>();
  std::unique_ptr<Screenshot> shot;

  explicit StillDevice(const std::string& extra,
                       std::vector<CaptureMethod> measured = {kCaptureMethods.begin(),
                                                              kCaptureMethods.end()})
      : methods(std::make_shared<CaptureMethodRegistry>(false, std::move(measured))) {
    session = sim::make_sim_session(sim::parse_scenario(R"({"start": "still", "scenes": {"still": {
        "background": {"seed": 3, "tone": [90, 120, 150]},
        "sprites": [{"template": "jjc/jjc_ready.png", "x": 500, "y": 300}]}})" +
                                                        (extra.empty() ? "" : ", " + extra) + "}"));
    session.runtime.capture_methods = methods;
    shot = std::make_unique<Screenshot>("adb", std::string(kSerial), std::nullopt, session.runtime);
  }
  // One capture: whether it gave the device's screen, and the virtual
  // seconds it took.
  std::pair<bool, double> capture() {
    const double start = session.clock->monotonic();
    auto frame = shot->capture_frame();
    const double took = session.clock->monotonic() - start;
    return {frame && bit_equal(*frame, session.device->screen()), took};
  }
  size_t captures() {
    size_t count = 0;
    for (const auto& event : session.device->record())
      count += event.kind == "capture";
    return count;
  }
};

TEST(CaptureMethodTest, TheFastestMethodWithTheSamePixelsIsChosenAtTheFirstCapture) {
  struct Case {
    const char* name;
    std::string scenario;
    CaptureMethod chosen;
    std::string line;
    double later;  // virtual seconds of a later capture (0.2 of them every capture's own)
  };
  const Case cases[] = {
      {"raw fastest, 12-byte header", kRawFastest, CaptureMethod::kExecOutRaw,
       "截图方式: exec-out screencap, 平均 200.0 ms", 0.2},
      {"raw fastest, 16-byte header", kRawFastest + R"(, "raw_header": 16)",
       CaptureMethod::kExecOutRaw, "截图方式: exec-out screencap, 平均 200.0 ms", 0.2},
      {"exec-out PNG fastest",
       R"("capture_delay": {"shell screencap -p": 0.3, "exec-out screencap -p": 0.1,
                            "exec-out screencap": 0.2})",
       CaptureMethod::kExecOutPng, "截图方式: exec-out screencap -p, 平均 300.0 ms", 0.3},
      {"all alike: the reference stays", "", CaptureMethod::kShellPng,
       "截图方式: shell screencap -p, 平均 200.0 ms", 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StillDevice device(c.scenario);
    EXPECT_TRUE(device.capture().first);
    EXPECT_EQ(device.captures(), 9u);  // three rounds of three methods
    EXPECT_EQ(device.printed.lines(), Lines{c.line});
    EXPECT_EQ(device.methods->chosen(kSerial), c.chosen);
    for (int look = 0; look < 2; ++look) {
      const auto [same, took] = device.capture();
      EXPECT_TRUE(same);
      EXPECT_NEAR(took, c.later, 1e-9);
    }
    EXPECT_EQ(device.captures(), 11u);
    EXPECT_EQ(device.printed.lines().size(), 1u);  // the choice is logged once
  }
}

// The measurement tries the methods it is given, in their order, the first
// as the reference: a method left out is never asked for.
TEST(CaptureMethodTest, TheMeasurementTriesOnlyTheMethodsItIsGiven) {
  StillDevice device(kRawFastest, {CaptureMethod::kShellPng, CaptureMethod::kExecOutRaw});
  EXPECT_TRUE(device.capture().first);
  EXPECT_EQ(device.captures(), 6u);  // three rounds of two methods
  EXPECT_EQ(device.methods->chosen(kSerial), CaptureMethod::kExecOutRaw);

  // With the raw way first, it is the reference the others are measured against.
  StillDevice raw_first(kRawFastest, {CaptureMethod::kExecOutRaw, CaptureMethod::kShellPng});
  EXPECT_TRUE(raw_first.capture().first);
  EXPECT_EQ(raw_first.methods->chosen(kSerial), CaptureMethod::kExecOutRaw);
  EXPECT_EQ(raw_first.printed.lines(), Lines{"截图方式: exec-out screencap, 平均 200.0 ms"});
}

// Each way's adb arguments and the name the log gives it.
TEST(CaptureMethodTest, EachWaySaysItsArgumentsAndName) {
  const std::vector<std::pair<CaptureMethod, std::vector<std::string>>> ways{
      {CaptureMethod::kShellPng, {"shell", "screencap", "-p"}},
      {CaptureMethod::kExecOutPng, {"exec-out", "screencap", "-p"}},
      {CaptureMethod::kExecOutRaw, {"exec-out", "screencap"}}};
  for (const auto& [method, arguments] : ways) {
    const CaptureWay& way = capture_way(method);
    EXPECT_EQ(way.method(), method);
    EXPECT_EQ(way.arguments(), arguments);
    std::string line;
    for (size_t i = 1; i < arguments.size(); ++i)
      line += (i > 1 ? " " : "") + arguments[i];
    EXPECT_EQ(way.name(), arguments[0] + " " + line);
  }
}

// A device whose raw output is broken from the start: the raw way is refused
// while measuring, with its reason, and the reference is used.
TEST(CaptureMethodTest, ABrokenRawCaptureIsRefusedAndTheReferenceUsed) {
  const std::string png = testing::encode_png(testing::noise_image(16, 8, 4, 2));
  auto raw_header = [](uint32_t width, uint32_t height, uint32_t format) {
    std::string bytes;
    for (uint32_t word : {width, height, format})
      for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>(word >> shift & 0xff));
    return bytes;
  };
  struct Case {
    const char* name;
    std::string raw;
    std::string reason;
  };
  const Case cases[] = {
      {"short", raw_header(16, 8, 1) + std::string(100, '\0'),
       "原始截图长度 112 字节与图像头 16x8 不符（应为 524 或 528 字节）"},
      {"oversized", raw_header(9000, 100, 1),
       "截图尺寸 9000x100 超出上限（每边至多 8192，共至多 37748736 像素）"},
      {"wrong format", raw_header(16, 8, 5) + std::string(512, '\0'),
       "原始截图格式 5 不受支持（只接受 1 = RGBA_8888）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto runner = std::make_shared<testing::FakeRunner>();
    runner->answer("adb -s dev shell screencap -p", testing::FakeRunner::exited(0, png));
    runner->answer("adb -s dev exec-out screencap -p", testing::FakeRunner::exited(0, png));
    runner->answer("adb -s dev exec-out screencap", testing::FakeRunner::exited(0, c.raw));
    Runtime runtime{runner, std::make_shared<VirtualClock>()};
    runtime.capture_methods = std::make_shared<CaptureMethodRegistry>();
    Screenshot shot("adb", std::string("dev"), {}, runtime);
    testing::PrintCapture printed;
    EXPECT_TRUE(shot.capture_to_memory());
    EXPECT_TRUE(shot.capture_to_memory());
    // Measured once, the raw way tried in the first round only.
    EXPECT_EQ(runner->calls.size(), 3u + 2 + 2 + 1);
    EXPECT_EQ(printed.lines(), (Lines{"截图方式 exec-out screencap 不可用: " + c.reason,
                                      "截图方式: shell screencap -p, 平均 0.0 ms"}));
    EXPECT_EQ(runtime.capture_methods->chosen("dev"), CaptureMethod::kShellPng);
  }
}

// The raw way works while it is measured and breaks at the second look.
TEST(CaptureMethodTest, AChosenMethodThatFailsGivesWayUntilTheDeviceReconnects) {
  StillDevice device(kRawFastest + R"(, "faults": {"raw_fault": {"after": 3, "kind": "short"}})");
  EXPECT_TRUE(device.capture().first);
  EXPECT_EQ(device.methods->chosen(kSerial), CaptureMethod::kExecOutRaw);
  // The failing look still gives the screen, by the reference.
  EXPECT_TRUE(device.capture().first);
  EXPECT_EQ(device.methods->chosen(kSerial), CaptureMethod::kShellPng);
  const auto [same, took] = device.capture();  // the reference from now on
  EXPECT_TRUE(same);
  EXPECT_NEAR(took, 0.5, 1e-9);
  EXPECT_EQ(device.printed.lines(),
            (Lines{"截图方式: exec-out screencap, 平均 200.0 ms",
                   "截图方式 exec-out screencap 失败: 原始截图长度 1843206 字节与图像头 1280x720 "
                   "不符（应为 3686412 或 3686416 字节），改用 shell screencap -p"}));

  // Gone and back: measured afresh, and the raw way now refused.
  device.session.device->set_online(false);
  EXPECT_FALSE(device.capture().first);
  device.session.device->set_online(true);
  EXPECT_TRUE(device.capture().first);
  const Lines lines = device.printed.lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2].rfind("捕获截图失败: ", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3].rfind("截图方式 exec-out screencap 不可用: 原始截图长度 ", 0), 0u) << lines[3];
  EXPECT_EQ(lines[4], "截图方式: shell screencap -p, 平均 500.0 ms");
}

TEST(CaptureMethodTest, AScriptGoesOnWhenTheRawWayFailsAtTheSecondLook) {
  testing::PrintCapture printed;
  auto scenario = sim::load_scenario_file(testing::test_scenario("arena.json"));
  scenario.start = "ready";
  scenario.sequences["results"] = {{"victory", "defeat"}, true};
  scenario.sequences["arrival"] = {{"battle"}, true};
  scenario.capture_delay = {{"shell screencap -p", 0.3}, {"exec-out screencap -p", 0.3}};
  scenario.faults.raw_fault = {3, "format"};
  auto session = sim::make_sim_session(std::move(scenario));
  session.runtime.capture_methods = std::make_shared<CaptureMethodRegistry>();
  ArenaOptions options;
  options.max_matches = 2;
  ArenaScript script("", "adb", options, session.runtime);
  session.clock->call_at(5000, [&script] { script.stop(); });
  script.start();
  EXPECT_EQ(script.match_count, 2);
  const Lines lines = printed.lines();
  auto count = [&lines](const std::string& prefix) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
  };
  EXPECT_EQ(count("截图方式: exec-out screencap, 平均 200.0 ms"), 1);
  EXPECT_EQ(count("截图方式 exec-out screencap 失败: 原始截图格式 2 不受支持"), 1);
  EXPECT_EQ(count("捕获截图失败"), 0);
  EXPECT_EQ(session.runtime.capture_methods->chosen(""), CaptureMethod::kShellPng);
}

// An adb that hangs on captures: the reference is taken first and nothing
// else is measured until it gave a picture, and a time-out ends the
// measuring for good, so each later look costs one time-out at most.
TEST(CaptureMethodTest, AHangingCaptureEndsTheMeasuringForGood) {
  struct Case {
    const char* name;
    std::string scenario;
    double first;  // virtual seconds of the first look
    bool first_gives_screen;
    size_t captures_after_first;  // the device's captures (hung ones leave none)
    double later;
    Lines lines;
  };
  const std::string hung = "命令超时，30 秒后已终止: adb -s emulator-5554 exec-out screencap";
  const Case cases[] = {
      {"every capture hangs", R"("faults": {"slow": [{"command": "screencap", "seconds": 100}]})",
       30, false, 0, 30,
       Lines{"捕获截图失败: 命令超时，30 秒后已终止: adb -s emulator-5554 shell screencap -p",
             "捕获截图失败: 命令超时，30 秒后已终止: adb -s emulator-5554 shell screencap -p"}},
      {"the raw way hangs", R"("capture_delay": {"exec-out screencap": 100})", 30.4, true, 2, 0.2,
       Lines{"截图方式 exec-out screencap 不可用: " + hung}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StillDevice device(c.scenario);
    const auto [first_same, first_took] = device.capture();
    EXPECT_EQ(first_same, c.first_gives_screen);
    EXPECT_NEAR(first_took, c.first, 1e-9);
    EXPECT_EQ(device.captures(), c.captures_after_first);
    EXPECT_EQ(device.methods->chosen(kSerial), CaptureMethod::kShellPng);
    const auto [later_same, later_took] = device.capture();  // the reference alone
    EXPECT_EQ(later_same, c.first_gives_screen);
    EXPECT_NEAR(later_took, c.later, 1e-9);
    EXPECT_EQ(device.printed.lines(), c.lines);
  }
}

// A stop during the first look's measuring: no capture after it, and the
// picture already taken is given; the device is measured another time.
TEST(CaptureMethodTest, AStopEndsTheMeasuringBeforeItsNextCapture) {
  StillDevice device(kRawFastest);
  bool stop = false;
  device.shot->set_stop_check([&stop] { return stop; });
  device.session.device->set_record_listener([&](const sim::InputEvent& e) {
    if (e.kind == "capture")
      stop = true;
  });
  EXPECT_TRUE(device.capture().first);
  EXPECT_EQ(device.captures(), 1u);
  EXPECT_FALSE(device.methods->chosen(kSerial));
  EXPECT_TRUE(device.printed.lines().empty());
  // Stopped: nothing is captured and nothing printed.
  EXPECT_FALSE(device.shot->capture_frame());
  EXPECT_FALSE(device.shot->capture_to_memory());
  EXPECT_EQ(device.captures(), 1u);
  EXPECT_TRUE(device.printed.lines().empty());
}

// A script against an adb that hangs on every capture, stopped while a
// capture hangs: start() ends with that capture's time-out, without another.
TEST(CaptureMethodTest, AStopWhileTheAdbHangsEndsTheRunWithTheHangingCall) {
  for (const double stop_at : {10.0, 45.0, 100.0}) {
    SCOPED_TRACE(stop_at);
    testing::PrintCapture printed;
    auto scenario = sim::load_scenario_file(testing::test_scenario("arena.json"));
    scenario.start = "ready";
    scenario.faults.slow.push_back({"screencap", 100});
    auto session = sim::make_sim_session(std::move(scenario));
    session.runtime.capture_methods = std::make_shared<CaptureMethodRegistry>();
    ArenaScript script("", "adb", {}, session.runtime);
    session.clock->call_at(stop_at, [&script] { script.stop(); });
    script.start();
    // At most the rest of the hanging call (its 30 s bound), and a second.
    EXPECT_LE(session.clock->monotonic() - stop_at, 30 + 1);
    EXPECT_EQ(session.runtime.capture_methods->chosen(""), CaptureMethod::kShellPng);
  }
}

TEST(CaptureMethodTest, ThePngSettingKeepsTheReferenceAlone) {
  StillDevice device(kRawFastest);
  device.methods->set_reference_only(true);
  for (int look = 0; look < 3; ++look) {
    const auto [same, took] = device.capture();
    EXPECT_TRUE(same);
    EXPECT_NEAR(took, 0.5, 1e-9);
  }
  EXPECT_EQ(device.captures(), 3u);
  EXPECT_TRUE(device.printed.lines().empty());
  EXPECT_FALSE(device.methods->chosen(kSerial));

  // The command line's switch.
  ::setenv("QLT_CAPTURE", "png", 1);
  EXPECT_TRUE(cli::device_runtime().capture_methods->reference_only());
  ::setenv("QLT_CAPTURE", "raw", 1);
  EXPECT_FALSE(cli::device_runtime().capture_methods->reference_only());
  ::unsetenv("QLT_CAPTURE");
  EXPECT_FALSE(cli::device_runtime().capture_methods->reference_only());
}

}  // namespace
}  // namespace quillet
