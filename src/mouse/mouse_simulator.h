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
  bool timed_out = false;  // the device did not answer within the bound
};

// How one device call of a multi-step operation ended. A time-out means the
// device or server hangs: the operation stops there instead of trying its
// next method, each of which would wait out the same bound again.
enum class CallEnd { kSucceeded, kFailed, kTimedOut };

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
  // Types plain ASCII (letters and digits) with the device's own "input
  // text", without the keyboard app.
  bool input_plain_text(const std::string& ascii);

  ShellOutcome _run_adb(const std::string& shell_cmd);
  std::vector<std::string> _adb_prefix() const;

  std::string adb_path;
  std::optional<std::string> device_id;
  std::optional<std::string> touch_event;

 private:
  ProcessResult run(const std::vector<std::string>& arguments, double timeout);
  bool run_strict(const std::vector<std::string>& arguments, const std::string& failure_prefix);
  CallEnd _check_and_install_adbkeyboard();
  std::optional<std::string> _get_current_ime();
  std::optional<std::string> read_current_ime(CallEnd& end);
  CallEnd _switch_ime(const std::string& ime_id);
  CallEnd _switch_to_adbkeyboard() { return _switch_ime(kAdbKeyboardIme); }
  CallEnd try_text_method(int number, const std::string& text, bool quiet);
  bool type_text(const std::string& text, bool quiet, bool& switched);
  bool run_sendevent_chain(const std::vector<std::string>& events);

  Runtime runtime_;
};

// The touch node named in an input-device list, if a touch device's block
// names one within ten lines of its name line.
std::optional<std::string> find_touch_node(const std::string& devices_text);

}  // namespace quillet
