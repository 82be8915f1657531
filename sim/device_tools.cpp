// The device-side tools the scripts use, as the simulated device answers them.
#include <algorithm>
#include <cstdlib>
#include <sstream>

#include <opencv2/imgproc.hpp>

#include "platform/process_runner.h"
#include "png_encode.h"
#include "sim_device.h"

namespace quillet::sim {

namespace {

const char* const kAdbKeyboardIme = "com.android.adbkeyboard/.AdbIME";

ShellReply fail(std::string err, int code = 1) {
  return {"", std::move(err), code};
}

std::optional<double> number(const std::string& text) {
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0')
    return std::nullopt;
  return value;
}

std::vector<std::string> rest(const std::vector<std::string>& argv, size_t from) {
  return from < argv.size()
             ? std::vector<std::string>(argv.begin() + static_cast<long>(from), argv.end())
             : std::vector<std::string>{};
}

}  // namespace

const std::map<std::string, SimDevice::Tool>& SimDevice::tools() {
  static const std::map<std::string, Tool> table = {
      {"input", &SimDevice::tool_input},
      {"screencap", &SimDevice::tool_screencap},
      {"sendevent", &SimDevice::tool_sendevent},
      {"pm", &SimDevice::tool_pm},
      {"settings", &SimDevice::tool_settings},
      {"ime", &SimDevice::tool_ime},
      {"am", &SimDevice::tool_am},
      {"getprop", &SimDevice::tool_getprop},
      {"cat", &SimDevice::tool_cat},
      {"ls", &SimDevice::tool_ls},
      {"rm", &SimDevice::tool_rm},
      {"echo", &SimDevice::tool_echo},
      {"pidof", &SimDevice::tool_pidof},
      {"dumpsys", &SimDevice::tool_dumpsys},
      {"monkey", &SimDevice::tool_monkey},
  };
  return table;
}

ShellReply SimDevice::run_tool(const std::vector<std::string>& argv) {
  if (argv.empty())
    return ok();
  auto tool = tools().find(argv[0]);
  if (tool == tools().end()) {
    return fail("/system/bin/sh: " + argv[0] + ": inaccessible or not found\n", 127);
  }
  return (this->*(tool->second))(argv);
}

ShellReply SimDevice::tool_input(const std::vector<std::string>& argv) {
  const std::string sub = argv.size() > 1 ? argv[1] : "";
  const auto args = rest(argv, 2);
  const ShellReply usage = fail("Error: Invalid arguments for command: " + sub + "\n");
  if (sub == "tap") {
    if (args.size() != 2 || !number(args[0]) || !number(args[1]))
      return usage;
    record_locked("tap", args);
    if (!frozen_locked())
      tap_locked(*number(args[0]), *number(args[1]));
    return ok();
  }
  if (sub == "swipe") {
    if (args.size() < 4 || args.size() > 5)
      return usage;
    for (const auto& a : args) {
      if (!number(a))
        return usage;
    }
    record_locked("swipe", args);
    if (!frozen_locked())
      swipe_locked(*number(args[0]), *number(args[1]), *number(args[2]), *number(args[3]));
    return ok();
  }
  if (sub == "keyevent") {
    if (args.empty())
      return usage;
    record_locked("keyevent", args);
    for (const auto& key : args) {
      if (key != "--longpress" && !frozen_locked())
        key_locked(key);
    }
    return ok();
  }
  if (sub == "text") {
    if (args.empty())
      return usage;
    record_locked("text", args);
    if (frozen_locked())
      return ok();
    typed_ += args[0];  // the tool types its first argument only
    text_locked(args[0]);
    return ok();
  }
  return fail("Error: Unknown command: " + sub + "\n");
}

ShellReply SimDevice::tool_screencap(const std::vector<std::string>& argv) {
  Faults& faults = scenario_.faults;
  if (faults.failing_captures != 0 || capture_fails_now_locked()) {
    if (faults.failing_captures > 0)
      --faults.failing_captures;
    record_capture_locked(true);
    return fail("Capturing screen failed\n");
  }
  record_capture_locked(false);
  // A frozen screen gives the very picture of the last look.
  const int picture = frozen_locked() ? std::max(captures_ - 1, 0) : captures_++;
  bool png = false;
  std::optional<std::string> file;
  for (size_t i = 1; i < argv.size(); ++i) {
    if (argv[i] == "-p") {
      png = true;
    } else if (argv[i][0] != '-') {
      file = argv[i];
    }
  }
  std::string bytes;
  if (png || (file && file->size() > 4 && file->substr(file->size() - 4) == ".png")) {
    if (encode_every_capture_) {
      // As a device does: every capture encoded afresh, whatever it cost.
      bytes = encode_screen_png(renderer_.frame(scene_locked(), scenario_.counters, picture));
    } else {
      // Into the spare buffer the calling thread handed back after its last
      // capture, if any: no fresh megabytes for every look.
      bytes = take_output_buffer();
      bytes.assign(renderer_.png(scene_locked(), scenario_.counters, picture));
    }
    if (faults.corrupt_captures != 0) {
      if (faults.corrupt_captures > 0)
        --faults.corrupt_captures;
      bytes.resize(bytes.size() / 2);  // a stream cut short
    }
  } else {
    bytes = raw_capture_locked(picture);
  }
  if (file) {
    scenario_.files[*file] = std::move(bytes);
    return ok();
  }
  return ok(std::move(bytes));
}

std::string SimDevice::raw_capture_locked(int picture) {
  // Width, height, format (1 = RGBA_8888) and, with a 16-byte header, the
  // colour space (0: unknown); then the rows.
  cv::Mat rgba;
  cv::cvtColor(renderer_.frame(scene_locked(), scenario_.counters, picture), rgba,
               cv::COLOR_BGR2RGBA);
  Faults::RawFault& fault = scenario_.faults.raw_fault;
  const bool broken = fault.after >= 0 && raw_captures_++ >= fault.after;
  const uint32_t format = broken && fault.kind == "format" ? 2 : 1;  // 2: RGBX_8888
  uint32_t header[4] = {static_cast<uint32_t>(rgba.cols), static_cast<uint32_t>(rgba.rows), format,
                        0};
  std::string bytes(reinterpret_cast<const char*>(header), scenario_.raw_header);
  bytes.append(reinterpret_cast<const char*>(rgba.data), rgba.total() * 4);
  if (broken && fault.kind == "short")
    bytes.resize(bytes.size() / 2);
  return bytes;
}

double SimDevice::capture_delay(bool exec_out, const std::string& command_line) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (scenario_.capture_delay.empty() || command_line.rfind("screencap", 0) != 0)
    return 0;
  // exec-out quotes its words ("screencap '-p'"), shell does not.
  std::istringstream words(command_line);
  bool png = false;
  for (std::string word; words >> word;)
    png |= word == "-p" || word == "'-p'";
  const std::string way =
      std::string(exec_out ? "exec-out" : "shell") + " screencap" + (png ? " -p" : "");
  auto found = scenario_.capture_delay.find(way);
  return found == scenario_.capture_delay.end() ? 0 : found->second;
}

void SimDevice::set_encode_every_capture(bool every) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  encode_every_capture_ = every;
}

ShellReply SimDevice::tool_sendevent(const std::vector<std::string>& argv) {
  if (argv.size() != 5)
    return fail("usage: sendevent device type code value\n");
  bool known = false;
  for (const auto& node : scenario_.input_nodes)
    known |= argv[1] == "/dev/input/" + node.node;
  if (!known)
    return fail("could not open " + argv[1] + ", No such file or directory\n");
  record_locked("sendevent", rest(argv, 1));
  return ok();
}

ShellReply SimDevice::tool_pm(const std::vector<std::string>& argv) {
  if (argv.size() >= 3 && argv[1] == "list" && argv[2] == "packages") {
    std::string out;
    for (const auto& package : scenario_.packages)
      out += "package:" + package + "\n";
    return ok(out);
  }
  return fail("Unknown command: " + (argv.size() > 1 ? argv[1] : std::string()) + "\n");
}

ShellReply SimDevice::tool_settings(const std::vector<std::string>& argv) {
  if (argv.size() == 4 && argv[1] == "get" && argv[2] == "secure" &&
      argv[3] == "default_input_method") {
    return ok(scenario_.ime + "\n");
  }
  if (argv.size() == 4 && argv[1] == "get")
    return ok("null\n");
  return fail("usage: settings [--user <USER_ID> | current] get namespace key\n");
}

ShellReply SimDevice::tool_ime(const std::vector<std::string>& argv) {
  if (argv.size() != 3 || argv[1] != "set")
    return fail("ime: unknown command\n");
  const std::string& ime = argv[2];
  bool installed = true;
  if (ime == kAdbKeyboardIme) {
    installed = false;
    for (const auto& package : scenario_.packages)
      installed |= package == "com.android.adbkeyboard";
  }
  if (!installed)
    return fail("Unknown input method " + ime + " cannot be selected for user #0\n");
  scenario_.ime = ime;
  record_locked("ime", {ime});
  return ok("Input method " + ime + " selected for user #0\n");
}

ShellReply SimDevice::tool_am(const std::vector<std::string>& argv) {
  if (argv.size() >= 2 && argv[1] == "start")
    return am_start(argv);
  if (argv.size() >= 2 && argv[1] == "force-stop")
    return am_force_stop(argv);
  if (argv.size() < 2 || argv[1] != "broadcast")
    return fail("am: unknown command\n");
  std::string action;
  std::map<std::string, std::string> extras;
  for (size_t i = 2; i < argv.size(); ++i) {
    if (argv[i] == "-a" && i + 1 < argv.size()) {
      action = argv[++i];
    } else if (argv[i] == "--es" && i + 2 < argv.size()) {
      extras[argv[i + 1]] = argv[i + 2];
      i += 2;
    }
  }
  record_locked("broadcast", rest(argv, 2));
  // Only the ADBKeyboard, while it is the active input method, types broadcast text.
  if (action == "ADB_INPUT_TEXT" && scenario_.ime == kAdbKeyboardIme && extras.count("msg")) {
    typed_ += extras["msg"];
  }
  return ok("Broadcasting: Intent { act=" + action +
            " flg=0x400000 (has extras) }\nBroadcast completed: result=0\n");
}

ShellReply SimDevice::tool_getprop(const std::vector<std::string>& argv) {
  if (argv.size() >= 2) {
    auto found = scenario_.properties.find(argv[1]);
    return ok((found == scenario_.properties.end() ? std::string() : found->second) + "\n");
  }
  std::string out;
  for (const auto& [name, value] : scenario_.properties)
    out += "[" + name + "]: [" + value + "]\n";
  return ok(out);
}

std::string SimDevice::input_devices_text() const {
  std::ostringstream text;
  int number = 1;
  for (const auto& node : scenario_.input_nodes) {
    text << "I: Bus=0000 Vendor=0000 Product=0000 Version=0000\n"
         << "N: Name=\"" << node.name << "\"\n"
         << "P: Phys=\nS: Sysfs=/devices/virtual/input/input" << number++ << "\n"
         << "U: Uniq=\n"
         << "H: Handlers=" << (node.touch ? "" : "kbd ") << node.node << "\n"
         << "B: PROP=" << (node.touch ? 2 : 0) << "\nB: EV=b\n\n";
  }
  return text.str();
}

ShellReply SimDevice::tool_cat(const std::vector<std::string>& argv) {
  ShellReply reply;
  for (size_t i = 1; i < argv.size(); ++i) {
    if (argv[i] == "/proc/bus/input/devices") {
      reply.out += input_devices_text();
    } else if (auto found = scenario_.files.find(argv[i]); found != scenario_.files.end()) {
      reply.out += found->second;
    } else {
      reply.err += "cat: " + argv[i] + ": No such file or directory\n";
      reply.exit_code = 1;
    }
  }
  return reply;
}

ShellReply SimDevice::tool_ls(const std::vector<std::string>& argv) {
  ShellReply reply;
  for (size_t i = 1; i < argv.size(); ++i) {
    auto matches = expand_locked(argv[i]);
    if (matches.empty()) {
      // A directory lists what lies directly under it.
      const std::string prefix = argv[i].back() == '/' ? argv[i] : argv[i] + "/";
      matches = expand_locked(prefix + "*");
      for (auto& m : matches)
        m = m.substr(prefix.size());
    }
    if (matches.empty()) {
      reply.err += "ls: " + argv[i] + ": No such file or directory\n";
      reply.exit_code = 1;
    }
    for (const auto& m : matches)
      reply.out += m + "\n";
  }
  return reply;
}

ShellReply SimDevice::tool_rm(const std::vector<std::string>& argv) {
  ShellReply reply;
  for (size_t i = 1; i < argv.size(); ++i) {
    if (argv[i] == "-f")
      continue;
    if (scenario_.files.erase(argv[i]) == 0) {
      reply.err += "rm: " + argv[i] + ": No such file or directory\n";
      reply.exit_code = 1;
    }
  }
  return reply;
}

ShellReply SimDevice::tool_echo(const std::vector<std::string>& argv) {
  std::string line;
  for (size_t i = 1; i < argv.size(); ++i)
    line += (i > 1 ? " " : "") + argv[i];
  return ok(line + "\n");
}

}  // namespace quillet::sim
