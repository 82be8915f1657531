#include "mouse/mouse_simulator.h"

#include <gtest/gtest.h>

#include "support/fake_runner.h"
#include "support/print_capture.h"

namespace quillet {
namespace {

using testing::FakeRunner;
using testing::PrintCapture;
using Lines = std::vector<std::string>;

struct MouseFixture {
  std::shared_ptr<FakeRunner> runner = std::make_shared<FakeRunner>();
  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
  MouseSimulator mouse{"adb", std::string("S"), {}, Runtime{runner, clock}};
};

TEST(MouseSimulatorTest, ArgumentVectors) {
  struct Case {
    std::function<bool(MouseSimulator&)> act;
    std::string command;
  };
  std::vector<Case> cases = {
      {[](MouseSimulator& m) { return m.click(640, 360); }, "adb -s S shell input tap 640 360"},
      {[](MouseSimulator& m) { return m.click(640.5, 12.25); },
       "adb -s S shell input tap 640.5 12.25"},
      {[](MouseSimulator& m) { return m.swipe(1, 2, 3, 4); },
       "adb -s S shell input swipe 1 2 3 4 500"},
      {[](MouseSimulator& m) { return m.swipe(1, 2, 3, 4, 1200); },
       "adb -s S shell input swipe 1 2 3 4 1200"},
      {[](MouseSimulator& m) { return m.press_key("KEYCODE_BACK"); },
       "adb -s S shell input keyevent KEYCODE_BACK"},
      {[](MouseSimulator& m) { return m.key_down("66"); },
       "adb -s S shell input keyevent --longpress 66"},
  };
  for (const auto& c : cases) {
    MouseFixture f;
    EXPECT_TRUE(c.act(f.mouse));
    EXPECT_EQ(f.runner->joined_calls(), Lines{c.command});
  }
  // The argument vector really holds the coordinates as separate elements.
  MouseFixture f;
  f.mouse.click(7, 8);
  EXPECT_EQ(f.runner->calls[0], (Lines{"adb", "-s", "S", "shell", "input", "tap", "7", "8"}));
}

TEST(MouseSimulatorTest, FailuresPrintTheirLine) {
  struct Case {
    std::function<bool(MouseSimulator&)> act;
    std::string line;
  };
  std::vector<Case> cases = {
      {[](MouseSimulator& m) { return m.click(1, 2); }, "模拟点击失败: 命令返回非零退出码 1: boom"},
      {[](MouseSimulator& m) { return m.swipe(1, 2, 3, 4); },
       "[ADB] 模拟滑动失败: 命令返回非零退出码 1: boom"},
      {[](MouseSimulator& m) { return m.press_key("4"); },
       "模拟按键失败: 命令返回非零退出码 1: boom"},
      {[](MouseSimulator& m) { return m.key_down("4"); },
       "键盘按下失败: 命令返回非零退出码 1: boom"},
  };
  for (const auto& c : cases) {
    MouseFixture f;
    f.runner->fallback = FakeRunner::exited(1, "", "boom");
    PrintCapture printed;
    EXPECT_FALSE(c.act(f.mouse));
    EXPECT_EQ(printed.lines(), Lines{c.line});
  }
}

const char* const kCatDevices = "adb -s S shell cat /proc/bus/input/devices 2>/dev/null";
const char* const kLsEvents = "adb -s S shell ls /dev/input/event* 2>/dev/null";

std::string device_block(const std::string& name, int handler_offset, const std::string& event) {
  std::string block = "I: Bus=0000\nN: Name=\"" + name + "\"\n";
  for (int i = 2; i < handler_offset; ++i)
    block += "B: EV=" + std::to_string(i) + "\n";
  block += "H: Handlers=" + event + " kbd\n\n";
  return block;
}

TEST(MouseSimulatorTest, TouchNodeDetection) {
  struct Case {
    const char* name;
    std::string devices;
    int devices_exit;
    std::string listing;
    std::string node;
  };
  std::vector<Case> cases = {
      {"inside_window",
       device_block("gpio-keys", 3, "event0") + device_block("sec_touchscreen", 4, "event3"), 0, "",
       "/dev/input/event3"},
      {"mt_name", device_block("virtio MT-panel", 2, "event5"), 0, "", "/dev/input/event5"},
      {"tenth_line_is_last_in_window", device_block("touch", 10, "event7"), 0, "",
       "/dev/input/event7"},
      {"eleven_lines_below_falls_to_listing", device_block("touch", 11, "event8"), 0,
       "/dev/input/event2 /dev/input/event4\n", "/dev/input/event2"},
      {"cat_failed_listing_empty", "", 1, "", "/dev/input/event1"},
      {"second_touch_block_used",
       device_block("touch-a", 12, "event1") + device_block("touch-b", 3, "event6"), 0, "",
       "/dev/input/event6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MouseFixture f;
    f.runner->answer(kCatDevices, FakeRunner::exited(c.devices_exit, c.devices));
    f.runner->answer(kLsEvents, FakeRunner::exited(c.listing.empty() ? 1 : 0, c.listing));
    EXPECT_EQ(f.mouse.detect_touch_event(), c.node);
  }
}

TEST(MouseSimulatorTest, TouchDownDetectsOnceAndChainsSendevents) {
  MouseFixture f;
  f.runner->answer(kCatDevices, FakeRunner::exited(0, device_block("touch", 3, "event4")));
  PrintCapture printed;
  EXPECT_TRUE(f.mouse.touch_down(100, 200));
  EXPECT_TRUE(f.mouse.touch_up(100, 200));
  EXPECT_EQ(printed.lines(), Lines{"[ADB] 检测到触摸事件节点: /dev/input/event4"});
  auto calls = f.runner->joined_calls();
  ASSERT_EQ(calls.size(), 3u);
  const std::string n = "sendevent /dev/input/event4 ";
  EXPECT_EQ(calls[1], "adb -s S shell " + n + "3 57 0 && " + n + "3 53 100 && " + n +
                          "3 54 200 && " + n + "3 58 50 && " + n + "1 330 1 && " + n + "0 0 0");
  EXPECT_EQ(calls[2], "adb -s S shell " + n + "3 57 -1 && " + n + "1 330 0 && " + n + "0 0 0");
  // The whole chain travels as one argument for the device's shell.
  EXPECT_EQ(f.runner->calls[1].size(), 5u);
}

TEST(MouseSimulatorTest, SendeventFailureNamesTheCall) {
  MouseFixture f;
  f.mouse.touch_event = "/dev/input/event2";
  f.runner->fallback = FakeRunner::exited(1, "", "permission denied");
  PrintCapture printed;
  EXPECT_FALSE(f.mouse.touch_up(5, 6));
  EXPECT_EQ(printed.lines(), Lines{"[ADB] sendevent touch_up(5,6) 失败: permission denied"});
}

// A device for text entry: which methods succeed and what input method is
// active. Switching input methods takes effect as on a device: ADBKeyboard
// only while it is installed.
struct TextDevice {
  bool installed = true;
  std::string current_ime = "com.example/.Latin";
  int succeeding_method = 1;  // 0: none
};

// `hangs_on`: the `hang_at`-th call that contains this text times out.
void script_text_device(MouseFixture& f, const TextDevice& device, const std::string& hangs_on = "",
                        int hang_at = 1) {
  auto active = std::make_shared<std::string>(device.current_ime);
  auto seen = std::make_shared<int>(0);
  f.runner->handler = [device, active, seen, hangs_on, hang_at](const Lines& argv) {
    const std::string line = join_command(argv);
    auto has = [&](const std::string& part) { return line.find(part) != std::string::npos; };
    if (!hangs_on.empty() && has(hangs_on) && ++*seen == hang_at)
      return FakeRunner::timed_out(20);
    if (has("pm list packages")) {
      return FakeRunner::exited(
          0, device.installed ? "package:com.android.adbkeyboard\n" : "package:x\n");
    }
    if (has("default_input_method"))
      return FakeRunner::exited(0, *active + "\n");
    if (has("ime set")) {
      const std::string wanted = argv.back();
      if (wanted == MouseSimulator::kAdbKeyboardIme && !device.installed)
        return FakeRunner::exited(255, "", "Unknown input method " + wanted);
      *active = wanted;
      return FakeRunner::exited(0);
    }
    int method = has("ADB_INPUT_TEXT") ? 1 : has("input text") ? 2 : has("INPUT_TEXT") ? 3 : 0;
    if (method != 0) {
      return method == device.succeeding_method
                 ? FakeRunner::exited(0)
                 : FakeRunner::exited(1, "", "err" + std::to_string(method));
    }
    if (has(" install "))
      return FakeRunner::exited(1, "", "adb: cannot stat");
    return FakeRunner::exited(0);
  };
}

TEST(MouseSimulatorTest, TextEntryFirstMethodSucceeds) {
  MouseFixture f;
  script_text_device(f, {});
  PrintCapture printed;
  EXPECT_TRUE(f.mouse.input_text("你好 world"));
  EXPECT_EQ(
      printed.lines(),
      (Lines{"ADBKeyboard 已安装", "当前输入法: com.example/.Latin",
             "已切换到输入法: com.android.adbkeyboard/.AdbIME",
             "尝试使用 ADBKeyboard 的 ADB_INPUT_TEXT 广播...", "文本输入成功: 你好 world",
             "已切换到输入法: com.example/.Latin", "已切换回原始输入法: com.example/.Latin"}));
  auto calls = f.runner->joined_calls();
  // The switch is checked before the broadcast relies on it.
  EXPECT_EQ(calls[3], "adb -s S shell settings get secure default_input_method");
  EXPECT_EQ(calls[4], "adb -s S shell input keyevent 62");
  EXPECT_EQ(calls[5], "adb -s S shell input keyevent 67");
  EXPECT_EQ(f.runner->calls[6], (Lines{"adb", "-s", "S", "shell", "am", "broadcast", "-a",
                                       "ADB_INPUT_TEXT", "--es", "msg", "'你好 world'"}));
  // 1 s after the switch, then 0.5 s after each key event.
  EXPECT_DOUBLE_EQ(f.clock->monotonic(), 2.0);
}

TEST(MouseSimulatorTest, ASwitchThatDidNotTakeSkipsTheBroadcast) {
  // Without the keyboard the switch fails, and `am broadcast` would still
  // exit 0 with nothing typed.
  for (int working : {0, 2}) {
    MouseFixture f;
    script_text_device(f, {false, "com.example/.Latin", working});
    f.runner->handler = [inner = f.runner->handler](const Lines& argv) {
      return join_command(argv).find("ADB_INPUT_TEXT") != std::string::npos ? FakeRunner::exited(0)
                                                                            : inner(argv);
    };
    PrintCapture printed;
    EXPECT_EQ(f.mouse.input_text("abc"), working == 2);
    EXPECT_TRUE(
        printed.contains("ADBKeyboard 未生效（当前输入法: com.example/.Latin），跳过方法1"));
    EXPECT_EQ(printed.count_prefix("文本输入成功: "), 0u);
    for (const auto& call : f.runner->joined_calls())
      EXPECT_EQ(call.find("ADB_INPUT_TEXT"), std::string::npos) << call;
  }
}

TEST(MouseSimulatorTest, TextEntryStopsAtTheFirstTimeOut) {
  struct Case {
    std::string hangs_on;
    int hang_at;
    size_t calls;   // all the calls made, the hung one included
    bool restored;  // the user's input method was switched back
  };
  const Case cases[] = {
      {"pm list packages", 1, 1, false}, {"default_input_method", 1, 2, false},
      {"ime set", 1, 3, false},          {"default_input_method", 2, 5, true},
      {"keyevent 62", 1, 6, true},       {"ADB_INPUT_TEXT", 1, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hangs_on + " #" + std::to_string(c.hang_at));
    MouseFixture f;
    script_text_device(f, {true, "com.example/.Latin", 2}, c.hangs_on, c.hang_at);
    PrintCapture printed;
    EXPECT_FALSE(f.mouse.input_text("abc"));
    EXPECT_EQ(f.runner->calls.size(), c.calls)
        << ::testing::PrintToString(f.runner->joined_calls());
    EXPECT_EQ(printed.count_prefix("尝试使用 input text 命令"), 0u);
    EXPECT_TRUE(printed.contains("模拟文本输入失败: 设备无响应（命令超时），已停止尝试其他方法"));
    EXPECT_EQ(printed.contains("已切换回原始输入法: com.example/.Latin"), c.restored);
  }
}

TEST(MouseSimulatorTest, TouchDetectionStopsAtATimeOut) {
  MouseFixture f;
  f.runner->fallback = FakeRunner::timed_out(20);
  EXPECT_EQ(f.mouse.detect_touch_event(), "/dev/input/event1");
  EXPECT_EQ(f.runner->calls.size(), 1u);
}

TEST(MouseSimulatorTest, TextEntryAllMethodsFailAndInstallFails) {
  MouseFixture f;
  script_text_device(f, {false, "com.example/.Latin", 0});
  PrintCapture printed;
  EXPECT_FALSE(f.mouse.input_text("abc"));
  auto lines = printed.lines();
  EXPECT_EQ(lines[0], "ADBKeyboard 未安装，开始安装...");
  EXPECT_EQ(lines[1], "ADBKeyboard 安装失败: adb: cannot stat");
  for (const char* line :
       {"ADBKeyboard 未生效（当前输入法: com.example/.Latin），跳过方法1",
        "文本输入失败（方法2）: err2", "文本输入失败（方法3）: err3", "尝试使用 input text 命令...",
        "尝试使用 am broadcast 命令...", "已切换回原始输入法: com.example/.Latin"}) {
    EXPECT_TRUE(printed.contains(line)) << line;
  }
  auto calls = f.runner->calls;
  EXPECT_EQ(calls[1][3], "install");
  EXPECT_NE(calls[1][4].find("src/adb/ADBKeyboard.apk"), std::string::npos);
  EXPECT_EQ(join_command(calls.back()), "adb -s S shell ime set com.example/.Latin");
}

TEST(MouseSimulatorTest, TextEntryLaterMethods) {
  for (int method : {2, 3}) {
    MouseFixture f;
    script_text_device(f, {true, "x/.Y", method});
    PrintCapture printed;
    EXPECT_TRUE(f.mouse.input_text("t"));
    EXPECT_TRUE(printed.contains("文本输入成功（方法" + std::to_string(method) + "）: t"));
    EXPECT_EQ(printed.count_prefix("尝试使用 am broadcast"), method == 3 ? 1u : 0u);
  }
}

TEST(MouseSimulatorTest, QuietTextEntryPrintsOnlyInstallAndSwitchLines) {
  MouseFixture f;
  script_text_device(f, {true, "com.example/.Latin", 2});
  PrintCapture printed;
  EXPECT_TRUE(f.mouse.input_text("beg", true));
  EXPECT_EQ(printed.lines(),
            (Lines{"ADBKeyboard 已安装", "已切换到输入法: com.android.adbkeyboard/.AdbIME",
                   "已切换到输入法: com.example/.Latin"}));
}

TEST(MouseSimulatorTest, AdbKeyboardAlreadyActiveStillSwitchesTwice) {
  MouseFixture f;
  script_text_device(f, {true, MouseSimulator::kAdbKeyboardIme, 1});
  PrintCapture printed;
  EXPECT_TRUE(f.mouse.input_text("a"));
  EXPECT_EQ(printed.count_prefix("已切换到输入法: com.android.adbkeyboard/.AdbIME"), 2u);
}

TEST(MouseSimulatorTest, NoPreviousImeMeansNoRestore) {
  MouseFixture f;
  script_text_device(f, {true, "", 1});
  PrintCapture printed;
  EXPECT_TRUE(f.mouse.input_text("a"));
  EXPECT_EQ(printed.count_prefix("已切换回原始输入法"), 0u);
  EXPECT_EQ(printed.count_prefix("已切换到输入法"), 1u);
}

TEST(MouseSimulatorTest, UnstartableAdbFailsEveryMethodWithoutThrowing) {
  MouseFixture f;
  f.runner->fallback = FakeRunner::not_started("无法启动 adb");
  PrintCapture printed;
  EXPECT_FALSE(f.mouse.input_text("a"));
  EXPECT_TRUE(printed.contains("检查/安装 ADBKeyboard 失败: 无法启动 adb"));
  EXPECT_TRUE(printed.contains("获取当前输入法失败: 无法启动 adb"));
  EXPECT_TRUE(printed.contains("ADBKeyboard 未生效（当前输入法: 未知），跳过方法1"));
  EXPECT_TRUE(printed.contains("尝试方法2失败: 无法启动 adb"));
  EXPECT_TRUE(printed.contains("尝试方法3失败: 无法启动 adb"));
  EXPECT_FALSE(f.mouse.click(1, 1));
}

}  // namespace
}  // namespace quillet
