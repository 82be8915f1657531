#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mouse/coordinate.h"
#include "platform/runtime.h"

namespace quillet {

// The outcome of one device shell command run through `_run_adb`.
struct ShellOutcome {
  bool success = false;
  std::string out;
  std::string err;
};

// Acts on the device as a finger and a keyboard would, through its input
// tools. Every operation is synchronous and reports success as a truth value.
class MouseSimulator {
 public:
  static constexpr const char* kAdbKeyboardIme = "com.android.adbkeyboard/.AdbIME";

  explicit MouseSimulator(std::string adb_path = "adb", std::optional<std::string> device_id = {},
                          std::optional<std::string> touch_event = {},
                          Runtime runtime = Runtime::system());

  bool click(const Coordinate& x, const Coordinate& y);
  bool swipe(const Coordinate& start_x, const Coordinate& start_y, const Coordinate& end_x,
             const Coordinate& end_y, const Coordinate& duration = 500);
  bool press_key(const std::string& key);
  // The long press; there is no separate key release.
  bool key_down(const std::string& key);
  bool touch_down(const Coordinate& x, const Coordinate& y);
  bool touch_up(const Coordinate& x, const Coordinate& y);
  std::string detect_touch_event();
  bool input_text(const std::string& text, bool is_beg_script = false);

  ShellOutcome _run_adb(const std::string& shell_cmd);
  std::vector<std::string> _adb_prefix() const;

  std::string adb_path;
  std::optional<std::string> device_id;
  std::optional<std::string> touch_event;

 private:
  ProcessResult run(const std::vector<std::string>& arguments, double timeout);
  bool run_strict(const std::vector<std::string>& arguments, const std::string& failure_prefix);
  void _check_and_install_adbkeyboard();
  std::optional<std::string> _get_current_ime();
  void _switch_ime(const std::string& ime_id);
  void _switch_to_adbkeyboard() { _switch_ime(kAdbKeyboardIme); }
  bool try_text_method(int number, const std::string& text, bool quiet);
  bool run_sendevent_chain(const std::vector<std::string>& events);

  Runtime runtime_;
};

// The touch node named in an input-device list, if a touch device's block
// names one within ten lines of its name line.
std::optional<std::string> find_touch_node(const std::string& devices_text);

}  // namespace quillet
