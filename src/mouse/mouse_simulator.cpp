#include "mouse/mouse_simulator.h"

#include <regex>
#include <sstream>

#include "adb/adb_command.h"
#include "adb/adb_timeouts.h"
#include "platform/print_sink.h"
#include "utils/resource_path.h"
#include "utils/text.h"

namespace quillet {

namespace {

const char* const kDefaultTouchNode = "/dev/input/event1";

// Text entry ends at the first time-out: every further method would wait out
// the same bound on a device that stopped answering.
const char* const kTextEntryHung = "模拟文本输入失败: 设备无响应（命令超时），已停止尝试其他方法";

// Device error text without its closing line feed, for one-line messages.
std::string error_text(const std::string& bytes) {
  std::string text = decode_process_text(bytes);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  return text;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line))
    lines.push_back(line);
  return lines;
}

std::string join_events(const std::string& node, const std::vector<std::string>& events) {
  std::string line;
  for (const auto& event : events) {
    if (!line.empty())
      line += " && ";
    line += "sendevent " + node + " " + event;
  }
  return line;
}

// One text-entry method: what it announces, the command that types, and its
// success and failure wording. The text goes quoted: the device's shell would
// otherwise split it at blanks (typing only its first word) and act on any
// ';', '&' or '$' inside it.
struct TextMethod {
  const char* announce;
  const char* success;
  std::vector<std::string> (*command)(const std::string& text);
};

const TextMethod kTextMethods[] = {
    {"尝试使用 ADBKeyboard 的 ADB_INPUT_TEXT 广播...", "文本输入成功: ",
     [](const std::string& text) {
       return std::vector<std::string>{
           "shell",          "am",   "broadcast", "-a",
           "ADB_INPUT_TEXT", "--es", "msg",       quote_for_device_shell(text)};
     }},
    {"尝试使用 input text 命令...", "文本输入成功（方法2）: ",
     [](const std::string& text) {
       return std::vector<std::string>{"shell", "input", "text", quote_for_device_shell(text)};
     }},
    {"尝试使用 am broadcast 命令...", "文本输入成功（方法3）: ",
     [](const std::string& text) {
       return std::vector<std::string>{"shell",
                                       "am",
                                       "broadcast",
                                       "-a",
                                       "android.intent.action.INPUT_TEXT",
                                       "--es",
                                       "text",
                                       quote_for_device_shell(text)};
     }},
};

}  // namespace

MouseSimulator::MouseSimulator(std::string path, std::optional<std::string> device,
                               std::optional<std::string> node, Runtime runtime)
    : adb_path(std::move(path)),
      device_id(std::move(device)),
      touch_event(std::move(node)),
      runtime_(std::move(runtime)) {}

std::vector<std::string> MouseSimulator::_adb_prefix() const {
  return device_command(adb_path, device_id, {"shell"});
}

ProcessResult MouseSimulator::run(const std::vector<std::string>& arguments, double timeout) {
  return runtime_.runner->run(device_command(adb_path, device_id, arguments), timeout);
}

bool MouseSimulator::run_strict(const std::vector<std::string>& arguments,
                                const std::string& failure_prefix) {
  std::string failure = strict_failure(run(arguments, kAdbInputTimeout));
  if (failure.empty())
    return true;
  print(failure_prefix + failure);
  return false;
}

bool MouseSimulator::click(const Coordinate& x, const Coordinate& y) {
  return run_strict({"shell", "input", "tap", x.text(), y.text()}, "模拟点击失败: ");
}

bool MouseSimulator::swipe(const Coordinate& start_x, const Coordinate& start_y,
                           const Coordinate& end_x, const Coordinate& end_y,
                           const Coordinate& duration) {
  return run_strict({"shell", "input", "swipe", start_x.text(), start_y.text(), end_x.text(),
                     end_y.text(), duration.text()},
                    "[ADB] 模拟滑动失败: ");
}

bool MouseSimulator::press_key(const std::string& key) {
  return run_strict({"shell", "input", "keyevent", key}, "模拟按键失败: ");
}

bool MouseSimulator::key_down(const std::string& key) {
  return run_strict({"shell", "input", "keyevent", "--longpress", key}, "键盘按下失败: ");
}

bool MouseSimulator::input_plain_text(const std::string& ascii) {
  return _run_adb("input text " + ascii).success;
}

ShellOutcome MouseSimulator::_run_adb(const std::string& shell_cmd) {
  ProcessResult result = run({"shell", shell_cmd}, kAdbInputTimeout);
  if (!result.finished())
    return {false, "", result.error, result.timed_out};
  return {result.exit_code == 0, decode_process_text(result.out), error_text(result.err)};
}

std::optional<std::string> find_touch_node(const std::string& devices_text) {
  static const std::regex event_run("event[0-9]+");
  const auto lines = lines_of(devices_text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string name = ascii_lower(lines[i]);
    if (name.find("touch") == std::string::npos && name.find("mt-") == std::string::npos)
      continue;
    for (size_t j = i; j < lines.size() && j < i + 10; ++j) {
      const std::string& line = lines[j];
      if (line.find("Handlers=") == std::string::npos || line.find("event") == std::string::npos) {
        continue;
      }
      std::smatch match;
      if (std::regex_search(line, match, event_run))
        return "/dev/input/" + match.str();
    }
  }
  return std::nullopt;
}

std::string MouseSimulator::detect_touch_event() {
  ShellOutcome devices = _run_adb("cat /proc/bus/input/devices 2>/dev/null");
  if (devices.success) {
    if (auto node = find_touch_node(devices.out))
      return *node;
  }
  if (devices.timed_out)
    return kDefaultTouchNode;
  ShellOutcome listing = _run_adb("ls /dev/input/event* 2>/dev/null");
  if (listing.success) {
    std::istringstream words(listing.out);
    std::string first;
    if (words >> first)
      return first;
  }
  return kDefaultTouchNode;
}

bool MouseSimulator::run_sendevent_chain(const std::vector<std::string>& events) {
  return _run_adb(join_events(*touch_event, events)).success;
}

bool MouseSimulator::touch_down(const Coordinate& x, const Coordinate& y) {
  if (!touch_event) {
    touch_event = detect_touch_event();
    print("[ADB] 检测到触摸事件节点: " + *touch_event);
  }
  ShellOutcome outcome =
      _run_adb(join_events(*touch_event, {"3 57 0", "3 53 " + x.text(), "3 54 " + y.text(),
                                          "3 58 50", "1 330 1", "0 0 0"}));
  if (!outcome.success) {
    print("[ADB] sendevent touch_down(" + x.text() + "," + y.text() + ") 失败: " + outcome.err);
  }
  return outcome.success;
}

bool MouseSimulator::touch_up(const Coordinate& x, const Coordinate& y) {
  if (!touch_event)
    touch_event = detect_touch_event();
  ShellOutcome outcome = _run_adb(join_events(*touch_event, {"3 57 -1", "1 330 0", "0 0 0"}));
  if (!outcome.success) {
    print("[ADB] sendevent touch_up(" + x.text() + "," + y.text() + ") 失败: " + outcome.err);
  }
  return outcome.success;
}

CallEnd MouseSimulator::_check_and_install_adbkeyboard() {
  ProcessResult listed = run({"shell", "pm", "list", "packages"}, kAdbQueryTimeout);
  if (!listed.finished()) {
    print("检查/安装 ADBKeyboard 失败: " + listed.error);
    return listed.timed_out ? CallEnd::kTimedOut : CallEnd::kFailed;
  }
  if (decode_process_text(listed.out).find("adbkeyboard") != std::string::npos) {
    print("ADBKeyboard 已安装");
    return CallEnd::kSucceeded;
  }
  print("ADBKeyboard 未安装，开始安装...");
  const std::string package = get_resource_path("src/adb/ADBKeyboard.apk");
  ProcessResult installed = run({"install", package}, kAdbInstallTimeout);
  if (!installed.finished()) {
    print("检查/安装 ADBKeyboard 失败: " + installed.error);
    return installed.timed_out ? CallEnd::kTimedOut : CallEnd::kFailed;
  }
  if (installed.exit_code == 0) {
    print("ADBKeyboard 安装成功");
    return CallEnd::kSucceeded;
  }
  print("ADBKeyboard 安装失败: " + error_text(installed.err));
  return CallEnd::kFailed;
}

std::optional<std::string> MouseSimulator::_get_current_ime() {
  CallEnd end = CallEnd::kSucceeded;
  return read_current_ime(end);
}

std::optional<std::string> MouseSimulator::read_current_ime(CallEnd& end) {
  ProcessResult result =
      run({"shell", "settings", "get", "secure", "default_input_method"}, kAdbQueryTimeout);
  if (!result.finished()) {
    print("获取当前输入法失败: " + result.error);
    end = result.timed_out ? CallEnd::kTimedOut : CallEnd::kFailed;
    return std::nullopt;
  }
  end = result.exit_code == 0 ? CallEnd::kSucceeded : CallEnd::kFailed;
  if (result.exit_code != 0)
    return std::nullopt;
  return trim(decode_process_text(result.out));
}

CallEnd MouseSimulator::_switch_ime(const std::string& ime_id) {
  ProcessResult result = run({"shell", "ime", "set", ime_id}, kAdbInputTimeout);
  if (!result.finished()) {
    print("切换输入法失败: " + result.error);
    return result.timed_out ? CallEnd::kTimedOut : CallEnd::kFailed;
  }
  if (result.exit_code == 0) {
    print("已切换到输入法: " + ime_id);
    return CallEnd::kSucceeded;
  }
  print("切换输入法失败: " + error_text(result.err));
  return CallEnd::kFailed;
}

CallEnd MouseSimulator::try_text_method(int number, const std::string& text, bool quiet) {
  const TextMethod& method = kTextMethods[number - 1];
  auto say = [quiet](const std::string& line) {
    if (!quiet)
      print(line);
  };
  const std::string tag = "（方法" + std::to_string(number) + "）";
  auto not_run = [&](const ProcessResult& result) {
    say("尝试方法" + std::to_string(number) + "失败: " + result.error);
    return result.timed_out ? CallEnd::kTimedOut : CallEnd::kFailed;
  };
  say(method.announce);
  // A space then a backspace wakes the focused field; their outcome is ignored.
  for (const char* key : {"62", "67"}) {
    ProcessResult pressed = run({"shell", "input", "keyevent", key}, kAdbInputTimeout);
    if (!pressed.finished())
      return not_run(pressed);
    runtime_.clock->sleep(0.5);
  }
  ProcessResult typed = run(method.command(text), kAdbInputTimeout);
  if (!typed.finished())
    return not_run(typed);
  if (typed.exit_code == 0) {
    say(method.success + text);
    return CallEnd::kSucceeded;
  }
  say("文本输入失败" + tag + ": " + error_text(typed.err));
  return CallEnd::kFailed;
}

// The steps of a text entry up to the typing; `switched` tells whether the
// device answered the switch to ADBKeyboard (so that switching back is worth
// a call). The first time-out ends the entry.
bool MouseSimulator::type_text(const std::string& text, bool quiet, bool& switched) {
  auto say = [quiet](const std::string& line) {
    if (!quiet)
      print(line);
  };
  auto hung = [&] {
    say(kTextEntryHung);
    return false;
  };
  if (_switch_to_adbkeyboard() == CallEnd::kTimedOut)
    return hung();
  switched = true;
  runtime_.clock->sleep(1.0);
  // `am broadcast` exits 0 whether or not anything received it: the
  // broadcast types only when ADBKeyboard really is the input method now.
  CallEnd read = CallEnd::kSucceeded;
  const std::optional<std::string> active = read_current_ime(read);
  if (read == CallEnd::kTimedOut)
    return hung();
  int first = 1;
  if (active != std::string(kAdbKeyboardIme)) {
    say("ADBKeyboard 未生效（当前输入法: " + active.value_or("未知") + "），跳过方法1");
    first = 2;
  }
  for (int number = first; number <= 3; ++number) {
    const CallEnd end = try_text_method(number, text, quiet);
    if (end == CallEnd::kSucceeded)
      return true;
    if (end == CallEnd::kTimedOut)
      return hung();
  }
  return false;
}

bool MouseSimulator::input_text(const std::string& text, bool is_beg_script) {
  const bool quiet = is_beg_script;
  std::optional<std::string> previous;
  bool typed = false;
  bool switched = false;
  try {
    CallEnd end = _check_and_install_adbkeyboard();
    if (end != CallEnd::kTimedOut)
      previous = read_current_ime(end);
    if (end == CallEnd::kTimedOut) {
      if (!quiet)
        print(kTextEntryHung);
      return false;
    }
    if (previous && !quiet)
      print("当前输入法: " + *previous);
    typed = type_text(text, quiet, switched);
  } catch (const std::exception& failure) {
    if (!quiet)
      print(std::string("模拟文本输入失败: ") + failure.what());
    typed = false;
  }
  // The user's own input method comes back on every path on which the device
  // still answered the switch.
  if (switched && previous && !previous->empty()) {
    _switch_ime(*previous);
    if (!quiet)
      print("已切换回原始输入法: " + *previous);
  }
  return typed;
}

}  // namespace quillet
