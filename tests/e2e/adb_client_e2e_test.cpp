// Quillet's own adb code against quillet-simdevice, through Debian's adb client.
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "adb/adb_manager.h"
#include "adb/capture_method.h"
#include "adb/png_decode.h"
#include "adb/screenshot.h"
#include "e2e_fixture.h"
#include "image_recognition/image_conversion.h"
#include "mouse/mouse_simulator.h"
#include "platform/clock.h"
#include "platform/print_sink.h"
#include "sim_device.h"
#include "support/print_capture.h"

namespace quillet::e2e {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using Words = std::vector<std::string>;

// What the scenario's first screen looks like, rendered here without a daemon.
cv::Mat rendered_start(const std::string& scenario_file) {
  sim::SimDevice reference(sim::load_scenario_file(scenario_file),
                           std::make_shared<VirtualClock>());
  return reference.screen();
}

double difference(const cv::Mat& a, const cv::Mat& b) {
  if (a.size() != b.size() || a.type() != b.type())
    return -1;
  return cv::norm(a, b, cv::NORM_INF);
}

TEST_F(E2eTest, TheDeviceIsListedAndAdbValidates) {
  ASSERT_TRUE(start(demo_scenario())) << bed->failure();
  ADBManager manager("adb");
  EXPECT_TRUE(manager.validate_adb_path());
  EXPECT_THAT(manager.get_devices(), Contains(bed->serial()));
  EXPECT_TRUE(manager.is_device_connected(bed->serial()));
  EXPECT_EQ(manager.get_device_info(bed->serial())["ro.product.model"], "QuilletSim");
}

TEST_F(E2eTest, EveryCaptureGivesTheRenderedScreen) {
  ASSERT_TRUE(start(demo_scenario())) << bed->failure();
  const cv::Mat expected = rendered_start(demo_scenario());
  Screenshot shot("adb", bed->serial());

  auto in_memory = pil_to_cv2(shot.capture_to_memory());
  ASSERT_TRUE(in_memory);
  EXPECT_EQ(difference(*in_memory, expected), 0);

  const auto file = std::filesystem::temp_directory_path() /
                    ("quillet-e2e-shot-" + std::to_string(bed->daemon_port()) + ".png");
  auto saved = shot.capture(file.string());
  ASSERT_TRUE(saved);
  EXPECT_EQ(difference(cv::imread(*saved, cv::IMREAD_COLOR), expected), 0);
  std::filesystem::remove(file);
  // The device's scratch file is gone again.
  EXPECT_EQ(bed->adb({"-s", bed->serial(), "shell", "ls", "/sdcard/screenshot.png"}).exit_code, 1);

  // exec-out carries the raw bytes.
  ProcessResult raw = bed->adb({"-s", bed->serial(), "exec-out", "screencap", "-p"});
  ASSERT_TRUE(raw.ok()) << raw.err;
  std::string error;
  auto decoded = pil_to_cv2(decode_capture(raw.out, error));
  ASSERT_TRUE(decoded) << error;
  EXPECT_EQ(difference(*decoded, expected), 0);
}

// Every way of capturing gives the rendered screen over the real client; the
// device's PNG is deflated, not stored; and with its PNG encode made slow the
// first capture of a device chooses the raw way.
TEST_F(E2eTest, EveryCaptureMethodGivesTheSameScreenAndTheFastestIsChosen) {
  const std::string scenario = scenario_variant(demo_scenario(), [](nlohmann::json& s) {
    s["raw_header"] = 16;
    s["capture_delay"] = {{"shell screencap -p", 0.5}, {"exec-out screencap -p", 0.5}};
  });
  ASSERT_TRUE(start(scenario)) << bed->failure();
  const cv::Mat expected = rendered_start(scenario);
  Screenshot shot("adb", bed->serial());
  for (CaptureMethod method : kCaptureMethods) {
    SCOPED_TRACE(capture_method_name(method));
    auto frame = shot.capture_frame(method);
    ASSERT_TRUE(frame);
    EXPECT_EQ(difference(*frame, expected), 0);
  }
  ProcessResult png = bed->adb({"-s", bed->serial(), "exec-out", "screencap", "-p"});
  EXPECT_LT(png.out.size(), expected.total() * 4 / 2);

  Runtime runtime = Runtime::system();
  runtime.capture_methods = std::make_shared<CaptureMethodRegistry>();
  Screenshot chooser("adb", bed->serial(), std::nullopt, runtime);
  testing::PrintCapture printed;
  auto first = chooser.capture_frame();
  ASSERT_TRUE(first);
  EXPECT_EQ(difference(*first, expected), 0);
  EXPECT_EQ(runtime.capture_methods->chosen(bed->serial()), CaptureMethod::kExecOutRaw);
  ASSERT_EQ(printed.lines().size(), 1u);
  EXPECT_THAT(printed.lines()[0], ::testing::StartsWith("截图方式: exec-out screencap, 平均 "));
}

TEST_F(E2eTest, InputReachesTheEngineAsTheDeviceReceivedIt) {
  ASSERT_TRUE(start(demo_scenario())) << bed->failure();
  MouseSimulator mouse("adb", bed->serial());
  ASSERT_TRUE(mouse.click(100, 200));
  ASSERT_TRUE(mouse.swipe(10, 20, 300, 400, 250));
  ASSERT_TRUE(mouse.press_key("KEYCODE_BACK"));
  EXPECT_EQ(bed->events("tap").back().args, (Words{"100", "200"}));
  EXPECT_EQ(bed->events("swipe").back().args, (Words{"10", "20", "300", "400", "250"}));
  EXPECT_EQ(bed->events("keyevent").back().args, (Words{"KEYCODE_BACK"}));

  // adb joins its arguments with blanks and the device's shell splits them
  // again: one argument with a blank arrives as two words.
  ASSERT_TRUE(bed->adb({"-s", bed->serial(), "shell", "input", "text", "hello world"}).ok());
  EXPECT_EQ(bed->events("text").back().args, (Words{"hello", "world"}));
  EXPECT_TRUE(bed->daemon().wait_for_output("shell v2: input text hello world -> exit 0", 5));

  // Quillet's text entry quotes its text, so it arrives whole. This device
  // has no ADBKeyboard: the switch does not take, the broadcast (which would
  // exit 0 with nothing typed) is skipped, and `input text` types it.
  testing::PrintCapture printed;
  ASSERT_TRUE(mouse.input_text("hello world; echo x"));
  EXPECT_TRUE(bed->events("broadcast").empty());
  const auto typed = bed->events("text");
  ASSERT_FALSE(typed.empty());
  EXPECT_EQ(typed.back().args, (Words{"hello world; echo x"}));
  EXPECT_TRUE(printed.contains("文本输入成功（方法2）: hello world; echo x"));
}

TEST_F(E2eTest, TheScenarioFaultsCrossTheWire) {
  const std::string scenario = scenario_variant(demo_scenario(), [](nlohmann::json& s) {
    s["faults"] = {{"failing_captures", 1},
                   {"translate_line_ends", true},
                   {"slow", {{{"command", "getprop"}, {"seconds", 3}, {"times", 1}}}}};
  });
  ASSERT_TRUE(start(scenario)) << bed->failure();
  const std::string& serial = bed->serial();
  Screenshot shot("adb", serial);
  {
    testing::PrintCapture printed;
    EXPECT_FALSE(shot.capture_to_memory());
    EXPECT_TRUE(printed.contains("捕获截图失败: 命令返回非零退出码 1: Capturing screen failed"));
  }
  // The next capture works, its line ends translated by the transport and undone here.
  auto frame = pil_to_cv2(shot.capture_to_memory());
  ASSERT_TRUE(frame);
  EXPECT_EQ(difference(*frame, rendered_start(demo_scenario())), 0);

  // A slow command holds only its own stream: the caller's bound cuts it, and
  // the next command on the same connection answers at once.
  SystemProcessRunner runner;
  ProcessResult slow =
      runner.run({"adb", "-s", serial, "shell", "getprop", "ro.product.model"}, 1.0);
  EXPECT_TRUE(slow.timed_out);
  ProcessResult quick =
      runner.run({"adb", "-s", serial, "shell", "getprop", "ro.product.model"}, 2.0);
  ASSERT_TRUE(quick.ok()) << quick.error << quick.err;
  EXPECT_EQ(decode_process_text(quick.out), "QuilletSim\n");

  ProcessResult unknown = bed->adb({"-s", serial, "shell", "nosuch", "--flag"});
  EXPECT_EQ(unknown.exit_code, 127);
  EXPECT_EQ(decode_process_text(unknown.err),
            "/system/bin/sh: nosuch: inaccessible or not found\n");
  std::filesystem::remove(scenario);
}

TEST_F(E2eTest, APackageStreamsInUnderFlowControlAndAHugeOneIsRefused) {
  ASSERT_TRUE(start(demo_scenario())) << bed->failure();
  const std::string& serial = bed->serial();
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("quillet-e2e-apk-" + std::to_string(bed->daemon_port()));
  fs::create_directories(folder);
  // Eight megabytes: many times the device's window, so the client waits
  // for the device's OKAY again and again.
  const fs::path keyboard = folder / "keyboard.apk";
  {
    std::ofstream file(keyboard, std::ios::binary);
    file << "PK manifest com.android.adbkeyboard ";
    file << std::string(8 * 1024 * 1024, 'k');
  }
  ProcessResult installed = bed->adb({"-s", serial, "install", keyboard.string()}, 120);
  EXPECT_TRUE(installed.ok()) << installed.err << installed.out << bed->logs();
  EXPECT_THAT(decode_process_text(installed.out), HasSubstr("Success"));
  ProcessResult listed = bed->adb({"-s", serial, "shell", "pm", "list", "packages"});
  EXPECT_THAT(decode_process_text(listed.out), HasSubstr("adbkeyboard"));

  // Past the largest package the device takes: refused before it is read.
  const fs::path huge = folder / "huge.apk";
  std::ofstream(huge, std::ios::binary).put('P');
  fs::resize_file(huge, 200ull * 1024 * 1024);
  ProcessResult refused = bed->adb({"-s", serial, "install", huge.string()}, 120);
  EXPECT_FALSE(refused.ok());
  EXPECT_THAT(decode_process_text(refused.out + refused.err),
              HasSubstr("INSTALL_FAILED_INSUFFICIENT_STORAGE"));
  // And the device goes on serving.
  EXPECT_TRUE(bed->adb({"-s", serial, "shell", "echo", "still"}).ok()) << bed->logs();
  fs::remove_all(folder);
}

TEST_F(E2eTest, AnOfflineDeviceDropsItsConnectionAndComesBackAfterAReconnect) {
  const std::string scenario = scenario_variant(demo_scenario(), [](nlohmann::json& s) {
    s["faults"] = {{"offline", {{{"from", 5}, {"until", 10}}}}};
  });
  ASSERT_TRUE(start(scenario)) << bed->failure();
  ADBManager manager("adb");
  ASSERT_TRUE(bed->wait_for_listing(false, 10));
  EXPECT_THAT(manager.get_devices(), Not(Contains(bed->serial())));
  EXPECT_TRUE(bed->daemon().wait_for_output("closed: the device went offline", 2));
  SystemClock clock;
  const double until = clock.monotonic() + 20;
  bool back = false;
  while (!back && clock.monotonic() < until) {
    manager.connect(bed->serial());
    back = manager.is_device_connected(bed->serial());
    if (!back)
      clock.sleep(0.5);
  }
  EXPECT_TRUE(back);
  ProcessResult answer = bed->adb({"-s", bed->serial(), "shell", "echo", "back"});
  EXPECT_EQ(answer.out, "back\n");
  std::filesystem::remove(scenario);
}

TEST_F(E2eTest, TheCliPlaysOneArenaMatchToItsEnd) {
  ASSERT_TRUE(start(demo_scenario())) << bed->failure();
  const std::string log = std::filesystem::temp_directory_path() /
                          ("quillet-e2e-arena-" + std::to_string(bed->daemon_port()) + ".log");
  ChildProcess cli(QUILLET_CLI_PATH, {"--device", bed->serial(), "run", "arena", "max_matches=1"},
                   log);
  ASSERT_TRUE(cli.started());
  const int code = cli.wait_for_exit(480);
  const std::string output = cli.output();
  EXPECT_EQ(code, 0) << output;
  EXPECT_THAT(output, HasSubstr("已达到参与场数上限 (1场)，停止脚本"));
  EXPECT_THAT(output, HasSubstr("竞技场自动战斗脚本已停止"));
  // The match was played on the device: it went through matching and a battle.
  EXPECT_THAT(bed->daemon().output(), HasSubstr("shell v2: input tap"));
  std::filesystem::remove(log);
}

}  // namespace
}  // namespace quillet::e2e
