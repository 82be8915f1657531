#include "sim_runner.h"

#include "adb/adb_command.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace quillet::sim {

namespace fs = std::filesystem;

namespace {

ProcessResult finished(int code, std::string out, std::string err = {}) {
  return ProcessResult::exited(code, std::move(out), std::move(err));
}

std::string join(const std::vector<std::string>& words, size_t from) {
  std::string line;
  for (size_t i = from; i < words.size(); ++i) {
    if (i > from)
      line += ' ';
    line += words[i];
  }
  return line;
}

bool read_pc_file(const std::string& path, std::string& content) {
  std::ifstream file(fs::u8path(path), std::ios::binary);
  if (!file)
    return false;
  std::stringstream buffer;
  buffer << file.rdbuf();
  content = buffer.str();
  return true;
}

}  // namespace

std::string translate_line_ends(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 64);
  for (char c : bytes) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

SimRunner::SimRunner(std::shared_ptr<SimDevice> device, std::shared_ptr<Clock> clock)
    : device_(std::move(device)), clock_(std::move(clock)) {}

std::optional<std::string> SimRunner::select_device(const std::optional<std::string>& serial,
                                                    std::string& error) {
  const auto listed = device_->devices();
  if (serial) {
    for (const auto& entry : listed) {
      if (entry.serial != *serial)
        continue;
      if (entry.state != "device") {
        error = "error: device " + entry.state + "\n";
        return std::nullopt;
      }
      return entry.serial;
    }
    error = "error: device '" + *serial + "' not found\n";
    return std::nullopt;
  }
  if (listed.empty()) {
    error = "error: no devices/emulators found\n";
    return std::nullopt;
  }
  if (listed.size() > 1) {
    error = "error: more than one device/emulator\n";
    return std::nullopt;
  }
  if (listed[0].state != "device") {
    error = "error: device " + listed[0].state + "\n";
    return std::nullopt;
  }
  return listed[0].serial;
}

ProcessResult SimRunner::run(const std::vector<std::string>& argv, double timeout_seconds) {
  if (argv.empty() || argv[0].empty()) {
    ProcessResult result;
    result.error = "无法启动 adb: 没有可执行的程序";
    return result;
  }
  std::vector<std::string> args(argv.begin() + 1, argv.end());
  std::optional<std::string> serial;
  if (args.size() >= 2 && args[0] == "-s") {
    serial = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  const std::string sub = args.empty() ? "" : args[0];
  const bool device_command = sub == "shell" || sub == "exec-out";
  const std::string line = device_command ? join(args, 1) : std::string();

  // The delay a slow command adds; past the caller's bound it is a hang.
  double cost = sub == "install"                  ? kInstallCost
                : line.rfind("screencap", 0) == 0 ? kCaptureCost
                                                  : kCommandCost;
  bool late = false;
  if (device_command)
    cost += device_->extra_delay(line, &late) + device_->capture_delay(sub == "exec-out", line);
  if (cost > timeout_seconds) {
    // The caller gives up; a late command still lands on the device when its
    // time is up, as a real device finishes what it was asked.
    std::string ignored;
    if (late && sub == "shell" && !line.empty() && select_device(serial, ignored))
      device_->deliver_late(line, clock_->monotonic() + cost);
    clock_->sleep(timeout_seconds);
    ProcessResult result;
    result.started = true;
    result.timed_out = true;
    std::ostringstream message;
    message << "命令超时，" << timeout_seconds << " 秒后已终止: " << join_command(argv);
    result.error = message.str();
    return result;
  }
  clock_->sleep(cost);

  if (!device_command)
    return host_command(args, serial);
  std::string error;
  if (!select_device(serial, error))
    return finished(1, "", error);
  if (sub == "exec-out") {
    // exec-out quotes every argument for the device's shell and carries raw bytes.
    std::string quoted;
    for (size_t i = 1; i < args.size(); ++i)
      quoted += (i > 1 ? " " : "") + quote_for_device_shell(args[i]);
    ShellReply reply = device_->shell(quoted);
    reply.out += reply.err;
    return finished(0, std::move(reply.out));
  }
  if (line.empty())
    return finished(1, "", "error: interactive shell is not available\n");
  ShellReply reply = device_->shell(line);
  if (device_->translates_line_ends()) {
    reply.out = translate_line_ends(reply.out);
    reply.err = translate_line_ends(reply.err);
  }
  return finished(reply.exit_code, std::move(reply.out), std::move(reply.err));
}

std::optional<cv::Mat> SimRunner::frame_for(const std::string& png) {
  return device_->renderer().frame_of_png(png);
}

ProcessResult SimRunner::host_command(const std::vector<std::string>& args,
                                      const std::optional<std::string>& serial) {
  const std::string sub = args.empty() ? "" : args[0];
  if (sub == "version") {
    return finished(0,
                    "Android Debug Bridge version 1.0.41\nVersion 29.0.6-debian\n"
                    "Installed as /usr/lib/android-sdk/platform-tools/adb\n");
  }
  if (sub == "start-server" || sub == "kill-server")
    return finished(0, "");
  if (sub == "devices") {
    std::string out = "List of devices attached\n";
    for (const auto& entry : device_->devices())
      out += entry.serial + "\t" + entry.state + "\n";
    return finished(0, out + "\n");
  }
  if (sub == "connect" && args.size() == 2) {
    for (const auto& entry : device_->devices()) {
      if (entry.serial == args[1])
        return finished(0, "already connected to " + args[1] + "\n");
    }
    device_->add_device(args[1]);
    return finished(0, "connected to " + args[1] + "\n");
  }
  if (sub == "reconnect") {
    // The host side drops and makes again the link to the device it names.
    const std::string target = serial.value_or(args.size() == 2 ? args[1] : "");
    if (!target.empty())
      device_->add_device(target);
    return finished(0, "reconnecting " + target + " [device]\n");
  }
  if (sub == "disconnect" && args.size() == 2) {
    if (device_->remove_device(args[1]))
      return finished(0, "disconnected " + args[1] + "\n");
    return finished(1, "", "error: no such device '" + args[1] + "'\n");
  }
  std::string error;
  if (sub == "pull" && (args.size() == 2 || args.size() == 3)) {
    if (!select_device(serial, error))
      return finished(1, "", error);
    auto content = device_->read_file(args[1]);
    if (!content) {
      return finished(1, "",
                      "adb: error: failed to stat remote object '" + args[1] +
                          "': No such file or directory\n");
    }
    fs::path local = args.size() == 3 ? fs::u8path(args[2]) : fs::u8path(args[1]).filename();
    std::error_code ignored;
    if (fs::is_directory(local, ignored))
      local /= fs::u8path(args[1]).filename();
    std::ofstream file(local, std::ios::binary);
    file << *content;
    if (!file) {
      return finished(1, "",
                      "adb: error: cannot create '" + local.u8string() + "': Permission denied\n");
    }
    return finished(0, args[1] + ": 1 file pulled, 0 skipped. (" + std::to_string(content->size()) +
                           " bytes)\n");
  }
  if (sub == "push" && args.size() == 3) {
    if (!select_device(serial, error))
      return finished(1, "", error);
    std::string content;
    if (!read_pc_file(args[1], content)) {
      return finished(1, "",
                      "adb: error: cannot stat '" + args[1] + "': No such file or directory\n");
    }
    device_->write_file(args[2], content);
    return finished(0, args[1] + ": 1 file pushed, 0 skipped.\n");
  }
  if (sub == "install" && args.size() >= 2) {
    if (!select_device(serial, error))
      return finished(1, "", error);
    const std::string& path = args.back();
    std::string content;
    if (!read_pc_file(path, content)) {
      return finished(1, "", "adb: failed to stat " + path + ": No such file or directory\n");
    }
    std::string name = fs::u8path(path).filename().u8string();
    for (auto& c : name)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    device_->install_package(name.find("adbkeyboard") != std::string::npos
                                 ? "com.android.adbkeyboard"
                                 : "com.sim.installed");
    return finished(0, "Performing Streamed Install\nSuccess\n");
  }
  return finished(1, "", "adb: unknown command " + sub + "\n");
}

}  // namespace quillet::sim
