#include <gtest/gtest.h>

#include <filesystem>

#include <opencv2/imgcodecs.hpp>

#include "adb/adb_manager.h"
#include "adb/png_decode.h"
#include "adb/screenshot.h"
#include "image_recognition/image_conversion.h"
#include "image_recognition/image_recognizer.h"
#include "mouse/mouse_simulator.h"
#include "sim_runner.h"
#include "support/print_capture.h"
#include "support/sim_fixture.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using testing::PrintCapture;
using Lines = std::vector<std::string>;

bool same_pixels(const cv::Mat& a, const cv::Mat& b) {
  return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

TEST(SimBridgeTest, DeviceListsFollowTheScenario) {
  struct Case {
    std::string scenario;
    Lines serials;
  };
  std::vector<Case> cases = {
      {testing::demo_scenario(), {"emulator-5554"}},
      {testing::test_scenario("two_devices.json"), {"emulator-5554", "127.0.0.1:7555"}},
      {testing::test_scenario("no_devices.json"), {}},
  };
  for (const auto& c : cases) {
    auto session = testing::session_for(c.scenario);
    PrintCapture printed;
    EXPECT_EQ(ADBManager("adb", session.runtime).get_devices(), c.serials) << c.scenario;
    EXPECT_TRUE(printed.lines().empty());
    EXPECT_TRUE(ADBManager("adb", session.runtime).validate_adb_path());
  }
}

TEST(SimBridgeTest, DeviceSelectionErrorsAreAdbs) {
  struct Case {
    std::string scenario;
    std::optional<std::string> serial;
    std::string line;
  };
  std::vector<Case> cases = {
      {testing::test_scenario("two_devices.json"), std::nullopt,
       "捕获截图失败: 命令返回非零退出码 1: error: more than one device/emulator"},
      {testing::test_scenario("two_devices.json"), std::string("emulator-5556"),
       "捕获截图失败: 命令返回非零退出码 1: error: device offline"},
      {testing::test_scenario("two_devices.json"), std::string("nope"),
       "捕获截图失败: 命令返回非零退出码 1: error: device 'nope' not found"},
      {testing::test_scenario("no_devices.json"), std::nullopt,
       "捕获截图失败: 命令返回非零退出码 1: error: no devices/emulators found"},
  };
  for (const auto& c : cases) {
    auto session = testing::session_for(c.scenario);
    PrintCapture printed;
    EXPECT_FALSE(Screenshot("adb", c.serial, {}, session.runtime).capture_to_memory());
    EXPECT_EQ(printed.lines(), Lines{c.line});
  }
}

TEST(SimBridgeTest, BothCapturesGiveTheRenderedScreen) {
  auto session = testing::session_for(testing::demo_scenario());
  Screenshot shot("adb", std::string("emulator-5554"), {}, session.runtime);
  auto frame = pil_to_cv2(shot.capture_to_memory());
  ASSERT_TRUE(frame);
  EXPECT_TRUE(same_pixels(*frame, session.device->screen()));

  const fs::path file = fs::temp_directory_path() / "quillet-sim-capture.png";
  fs::remove(file);
  ASSERT_EQ(shot.capture(file.string()), file.string());
  EXPECT_TRUE(same_pixels(cv::imread(file.string(), cv::IMREAD_COLOR), *frame));
  EXPECT_FALSE(session.device->read_file("/sdcard/screenshot.png"));  // removed after the pull
  fs::remove(file);
  // The same screen twice costs one encode.
  shot.capture_to_memory();
  EXPECT_EQ(session.device->renderer().encodes(), 1);
}

TEST(SimBridgeTest, HandedOverFramesAreWhatTheirBytesDecodeTo) {
  auto session = testing::session_for(testing::demo_scenario());
  auto& runner = dynamic_cast<sim::SimRunner&>(*session.runtime.runner);
  const auto capture = runner.run({"adb", "shell", "screencap", "-p"}, 10);
  std::string error;
  const auto decoded = decode_capture_frame(capture.out, error);
  ASSERT_TRUE(decoded) << error;
  auto handed = runner.frame_for(capture.out);
  ASSERT_TRUE(handed);
  EXPECT_TRUE(same_pixels(*handed, *decoded));
  // The caller may write into what it was given; the device's picture stays.
  handed->setTo(cv::Scalar::all(0));
  EXPECT_TRUE(same_pixels(*runner.frame_for(capture.out), *decoded));

  // Bytes it did not make, or made and then cut short, are decoded as usual.
  std::string changed = capture.out;
  changed[changed.size() / 2] ^= 1;
  EXPECT_FALSE(runner.frame_for(changed));
  EXPECT_FALSE(runner.frame_for(changed.substr(0, changed.size() / 2)));
  session.device->with_faults([](sim::Faults& faults) { faults.corrupt_captures = 1; });
  PrintCapture printed;
  EXPECT_FALSE(Screenshot("adb", {}, {}, session.runtime).capture_frame());
  ASSERT_EQ(printed.lines().size(), 1u);
  EXPECT_EQ(printed.lines()[0].rfind("捕获截图失败: PNG解码失败", 0), 0u) << printed.lines()[0];
}

TEST(SimBridgeTest, TapsMoveBetweenScenesOnlyInsideRegions) {
  auto session = testing::session_for(testing::test_scenario("taps_and_timers.json"));
  MouseSimulator mouse("adb", std::string("sim-1"), {}, session.runtime);
  auto& device = *session.device;
  EXPECT_TRUE(mouse.click(50, 50));
  EXPECT_EQ(device.current_scene(), "menu");
  EXPECT_TRUE(mouse.click(150, 120));  // inside the start-button sprite
  EXPECT_EQ(device.current_scene(), "waiting");
  EXPECT_EQ(device.counter("visits"), 1);
  EXPECT_TRUE(mouse.press_key("4"));
  EXPECT_EQ(device.current_scene(), "menu");

  // The sequence hands out its outcomes in turn; the last one stays.
  for (const char* expected : {"won", "lost", "lost"}) {
    mouse.click(650, 320);
    EXPECT_EQ(device.current_scene(), expected);
    mouse.press_key("KEYCODE_BACK");
  }

  // Timers run in virtual time and chain on their own schedule.
  mouse.click(150, 120);
  session.clock->sleep(3.0);
  EXPECT_EQ(device.current_scene(), "done");
  session.clock->sleep(2.0);
  EXPECT_EQ(device.current_scene(), "menu");

  auto events = device.events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].kind, "tap");
  EXPECT_EQ(events[0].args, (Lines{"50", "50"}));
  EXPECT_EQ(events[0].scene, "menu");
  EXPECT_LT(events[0].time, events[1].time);
}

TEST(SimStateTest, CountersShowSpritesAndPickBranches) {
  auto session = testing::session_for(testing::test_scenario("game_state.json"));
  auto& device = *session.device;
  MouseSimulator mouse("adb", std::nullopt, {}, session.runtime);
  ImageRecognizer jjc("assets/templates/jjc");
  auto shows = [&](const char* name) { return bool(jjc.recognize(device.screen(), name, 0.9)); };
  EXPECT_TRUE(shows("jjc_play_start.png"));
  EXPECT_FALSE(shows("jjc_play_again.png"));

  // The sprite's tap adds to its counter without leaving the scene; the
  // sprite then hides and no longer answers taps.
  EXPECT_TRUE(mouse.click(150, 120));
  EXPECT_EQ(device.current_scene(), "bar");
  EXPECT_EQ(device.counter("claimed"), 1);
  EXPECT_FALSE(shows("jjc_play_start.png"));
  EXPECT_TRUE(shows("jjc_play_again.png"));
  EXPECT_TRUE(mouse.click(150, 120));
  EXPECT_EQ(device.counter("claimed"), 1);

  // A tap region with only a change; the fill shows at exactly 2.
  EXPECT_TRUE(mouse.click(920, 120));
  EXPECT_EQ(device.counter("claimed"), 2);
  EXPECT_EQ(device.screen().at<cv::Vec3b>(620, 620), cv::Vec3b(20, 20, 250));
  EXPECT_TRUE(mouse.click(920, 120));
  EXPECT_NE(device.screen().at<cv::Vec3b>(620, 620), cv::Vec3b(20, 20, 250));

  // The timer's change comes before the branch reads it.
  EXPECT_TRUE(mouse.click(920, 420));
  session.clock->sleep(5);
  EXPECT_EQ(device.current_scene(), "bar");
  EXPECT_EQ(device.counter("losses"), 1);
  EXPECT_TRUE(mouse.click(920, 420));
  session.clock->sleep(5);
  EXPECT_EQ(device.current_scene(), "closed");
  EXPECT_EQ(device.counter("losses"), 2);
}

TEST(SimStateTest, RendersAreCachedPerScreenAndCounterValue) {
  auto session = testing::session_for(testing::test_scenario("game_state.json"));
  auto& device = *session.device;
  MouseSimulator mouse("adb", std::nullopt, {}, session.runtime);
  Screenshot shot("adb", std::nullopt, {}, session.runtime);
  auto capture = [&] { return *pil_to_cv2(shot.capture_to_memory()); };
  const cv::Mat before = capture();
  capture();
  EXPECT_EQ(device.renderer().renders(), 1);
  mouse.click(920, 120);  // claimed 0 -> 1: the sprites change
  const cv::Mat after = capture();
  EXPECT_EQ(device.renderer().renders(), 2);
  EXPECT_FALSE(same_pixels(before, after));
  mouse.click(920, 120);
  mouse.click(920, 120);  // 3: a value not seen before is a screen of its own
  capture();
  capture();
  EXPECT_EQ(device.renderer().renders(), 3);
  EXPECT_EQ(device.renderer().encodes(), 3);
}

TEST(SimStateTest, CaptureFailureWindowsAndTheRecord) {
  auto scenario = sim::load_scenario_file(testing::test_scenario("game_state.json"));
  scenario.faults.capture_failures = {{10, 20}};
  auto session = sim::make_sim_session(std::move(scenario));
  Screenshot shot("adb", std::nullopt, {}, session.runtime);
  MouseSimulator mouse("adb", std::nullopt, {}, session.runtime);
  PrintCapture printed;
  std::vector<bool> got;
  for (int i = 0; i < 5; ++i) {
    got.push_back(shot.capture_to_memory().has_value());
    if (i == 0)
      mouse.click(920, 120);
    session.clock->sleep(8 - session.clock->monotonic() + 8 * i);
  }
  // Captures near 0, 8, 16, 24 and 32 s: only the one at 16 s falls inside.
  EXPECT_EQ(got, (std::vector<bool>{true, true, false, true, true}));
  auto record = session.device->record();
  std::vector<std::string> kinds;
  for (const auto& event : record)
    kinds.push_back(event.kind + (event.args == Lines{"failed"} ? "!" : ""));
  EXPECT_EQ(kinds, (Lines{"capture", "tap", "capture", "capture!", "capture", "capture"}));
  EXPECT_EQ(session.device->events().size(), 1u);  // inputs alone
  EXPECT_GE(record[3].time, 10);
  EXPECT_LT(record[3].time, 20);
}

TEST(SimBridgeTest, InputToolsRecordTheirArguments) {
  auto session = testing::session_for(testing::demo_scenario());
  MouseSimulator mouse("adb", std::nullopt, {}, session.runtime);
  PrintCapture printed;
  EXPECT_TRUE(mouse.swipe(1, 2, 3, 4));
  EXPECT_TRUE(mouse.key_down("66"));
  EXPECT_EQ(mouse.detect_touch_event(), "/dev/input/event2");
  EXPECT_TRUE(mouse.touch_down(10, 20));
  EXPECT_TRUE(mouse.touch_up(10, 20));
  auto events = session.device->events();
  ASSERT_EQ(events.size(), 11u);
  EXPECT_EQ(events[0].args, (Lines{"1", "2", "3", "4", "500"}));
  EXPECT_EQ(events[1].args, (Lines{"--longpress", "66"}));
  EXPECT_EQ(events[2].kind, "sendevent");
  EXPECT_EQ(events[2].args, (Lines{"/dev/input/event2", "3", "57", "0"}));
  EXPECT_EQ(events.back().args, (Lines{"/dev/input/event2", "0", "0", "0"}));
}

TEST(SimBridgeTest, TextEntryWithoutThePackageFallsThroughToInputText) {
  auto session = testing::session_for(testing::demo_scenario());
  MouseSimulator mouse("adb", std::nullopt, {}, session.runtime);
  PrintCapture printed;
  // The package file is not shipped: install fails, so does the switch. The
  // broadcast would reach no keyboard (yet exit 0, as on a device): it is
  // skipped, and `input text` types the text.
  EXPECT_TRUE(mouse.input_text("abc"));
  EXPECT_EQ(printed.count_prefix("ADBKeyboard 安装失败: adb: failed to stat "), 1u);
  EXPECT_TRUE(
      printed.contains("切换输入法失败: Unknown input method com.android.adbkeyboard/.AdbIME "
                       "cannot be selected for user #0"));
  EXPECT_EQ(printed.count_prefix("ADBKeyboard 未生效（当前输入法: "), 1u);
  EXPECT_EQ(printed.count_prefix("文本输入成功: "), 0u);
  EXPECT_TRUE(printed.contains("文本输入成功（方法2）: abc"));
  EXPECT_EQ(session.device->typed_text(), "abc");

  // Once installed, the broadcast types it whole: blanks, quotes and the
  // device shell's own operators arrive as text, not as shell syntax.
  session.device->install_package("com.android.adbkeyboard");
  const std::string text = "it's hello world; rm /sdcard/x && $HOME";
  EXPECT_TRUE(mouse.input_text(text));
  EXPECT_EQ(session.device->typed_text(), "abc" + text);
  auto events = session.device->events();
  auto broadcast = std::find_if(events.rbegin(), events.rend(),
                                [](const sim::InputEvent& e) { return e.kind == "broadcast"; });
  ASSERT_NE(broadcast, events.rend());
  EXPECT_EQ(broadcast->args, (Lines{"-a", "ADB_INPUT_TEXT", "--es", "msg", text}));
  EXPECT_TRUE(printed.contains("已切换回原始输入法: com.android.inputmethod.latin/.LatinIME"));
}

TEST(SimBridgeTest, FaultsGiveTheBridgesFailureLines) {
  struct Case {
    const char* name;
    std::function<void(sim::Faults&)> fault;
    std::string line;  // empty: the capture succeeds
  };
  std::vector<Case> cases = {
      {"failing", [](sim::Faults& f) { f.failing_captures = 1; },
       "捕获截图失败: 命令返回非零退出码 1: Capturing screen failed"},
      {"corrupt", [](sim::Faults& f) { f.corrupt_captures = 1; }, "捕获截图失败: PNG解码失败"},
      {"translated", [](sim::Faults& f) { f.translate_line_ends = true; }, ""},
      {"slow_within_bound",
       [](sim::Faults& f) {
         f.slow.push_back({"screencap", 5.0, 1});
       },
       ""},
      {"offline",
       [](sim::Faults& f) {
         f.offline.push_back({0, 1e9});
       },
       "捕获截图失败: 命令返回非零退出码 1: error: device offline"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto session = testing::session_for(testing::demo_scenario());
    session.device->with_faults(c.fault);
    Screenshot shot("adb", std::nullopt, {}, session.runtime);
    PrintCapture printed;
    auto image = shot.capture_to_memory();
    EXPECT_EQ(image.has_value(), c.line.empty());
    EXPECT_EQ(printed.lines(), c.line.empty() ? Lines{} : Lines{c.line});
    if (image) {
      EXPECT_TRUE(same_pixels(*pil_to_cv2(image), session.device->screen()));
    }
    // Every fault here but the offline window passes: the next capture works.
    if (std::string(c.name) != "offline") {
      EXPECT_TRUE(shot.capture_to_memory());
    }
  }
}

TEST(SimBridgeTest, TranslatedLineEndsStillListDevices) {
  auto session = testing::session_for(testing::demo_scenario());
  session.device->with_faults([](sim::Faults& f) { f.translate_line_ends = true; });
  MouseSimulator mouse("adb", std::nullopt, {}, session.runtime);
  EXPECT_EQ(mouse.detect_touch_event(), "/dev/input/event2");
}

TEST(SimBridgeTest, HungCommandIsCutByTheBoundInVirtualTime) {
  auto session = testing::session_for(testing::demo_scenario());
  session.device->with_faults([](sim::Faults& f) { f.slow.push_back({"screencap", 1e6, 1}); });
  Screenshot shot("adb", std::nullopt, {}, session.runtime);
  PrintCapture printed;
  const double before = session.clock->monotonic();
  EXPECT_FALSE(shot.capture_to_memory());
  EXPECT_DOUBLE_EQ(session.clock->monotonic() - before, 30.0);
  ASSERT_EQ(printed.lines().size(), 1u);
  EXPECT_EQ(
      printed.lines()[0].rfind("捕获截图失败: 命令超时，30 秒后已终止: adb shell screencap -p", 0),
      0u);
}

TEST(SimBridgeTest, OfflineWindowComesBack) {
  auto session = testing::session_for(testing::demo_scenario());
  session.device->with_faults([](sim::Faults& f) { f.offline.push_back({10, 20}); });
  ADBManager manager("adb", session.runtime);
  EXPECT_EQ(manager.get_devices(), Lines{"emulator-5554"});
  session.clock->sleep(12);
  EXPECT_TRUE(manager.get_devices().empty());
  EXPECT_FALSE(manager.is_device_connected("emulator-5554"));
  session.clock->sleep(10);
  EXPECT_TRUE(manager.is_device_connected("emulator-5554"));
}

TEST(SimBridgeTest, UnknownCommandsAnswerAsTheDevicesShell) {
  auto session = testing::session_for(testing::demo_scenario());
  auto result = session.runtime.runner->run({"adb", "shell", "frobnicate", "--now"}, 10);
  EXPECT_EQ(result.exit_code, 127);
  EXPECT_EQ(result.err, "/system/bin/sh: frobnicate: inaccessible or not found\n");
  auto props = ADBManager("adb", session.runtime).get_device_info("emulator-5554");
  EXPECT_EQ(props.at("ro.product.model"), "QuilletSim");
  auto exec = session.runtime.runner->run({"adb", "exec-out", "echo", "a b"}, 10);
  EXPECT_EQ(exec.out, "a b\n");
}

TEST(SimBridgeTest, ConnectAndDisconnectChangeTheList) {
  auto session = testing::session_for(testing::demo_scenario());
  ADBManager manager("adb", session.runtime);
  EXPECT_TRUE(manager.connect("127.0.0.1:16384"));
  EXPECT_TRUE(manager.connect("127.0.0.1:16384"));  // already connected
  EXPECT_EQ(manager.get_devices(), (Lines{"emulator-5554", "127.0.0.1:16384"}));
  EXPECT_TRUE(manager.disconnect("127.0.0.1:16384"));
  PrintCapture printed;
  EXPECT_FALSE(manager.disconnect("127.0.0.1:16384"));
}

TEST(SimScenarioTest, BadScenariosNameTheirFault) {
  struct Case {
    std::string json;
    std::string fragment;
  };
  std::vector<Case> cases = {
      {"{", "not valid JSON"},
      {R"({"scenes": {"a": {"timer": {"after": 1, "goto": "b"}}}})", "unknown scene b"},
      {R"({"scenes": {"a": {"taps": [{"rect": [1, 2, 3], "goto": "a"}]}}})", "rect must be"},
      {R"({"scenes": {"a": {"taps": [{"rect": [0, 0, 1, 1], "goto": "@x"}]}}})",
       "unknown sequence"},
      {R"({"start": "a"})", "bad scenario"},
      {R"({"scenes": {"a": {"sprites": )" + std::string(200'000, '[') + "}}}",
       "JSON 嵌套超过 64 层"},
      // Numbers past their field's range: converting them would be undefined.
      {R"({"scenes": {"a": {"background": {"seed": 1e36}}}})", "number out of range: 1e+36"},
      {R"({"scenes": {"a": {}}, "size": [1e300, 720]})", "number out of range"},
      {R"({"scenes": {"a": {"taps": [{"rect": [0, 0, -3e10, 1], "goto": "a"}]}}})",
       "number out of range"},
      {R"({"scenes": {"a": {}}, "counters": {"wins": 4294967296}})", "number out of range"},
      {R"({"scenes": {"a": {"sprites": [{"template": "t", "x": "1", "y": 2}]}}})",
       "expected a number, got string"},
  };
  for (const auto& c : cases) {
    try {
      sim::parse_scenario(c.json);
      ADD_FAILURE() << c.json;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.fragment), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace quillet
