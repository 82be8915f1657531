#include "adb/adb_manager.h"

#include <sstream>

#include "adb/adb_command.h"
#include "adb/adb_timeouts.h"
#include "adb/capture_method.h"
#include "platform/print_sink.h"

namespace quillet {

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream stream(text);
  while (std::getline(stream, part, separator))
    parts.push_back(part);
  if (!text.empty() && text.back() == separator)
    parts.emplace_back();
  return parts;
}

}  // namespace

ADBManager::ADBManager(std::string path, Runtime runtime)
    : adb_path(std::move(path)), runtime_(std::move(runtime)) {}

ProcessResult ADBManager::run(const std::vector<std::string>& arguments, double timeout) {
  std::vector<std::string> argv{adb_path};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return runtime_.runner->run(argv, timeout);
}

bool ADBManager::check_adb_server_status() {
  return run({"devices"}, kAdbQueryTimeout).ok();
}

// A server that timed out once is taken as hung: starting it again or asking
// once more would only wait out another bound, so those steps stop there.
bool ADBManager::validate_adb_path() {
  ProcessResult version = run({"version"}, kAdbQueryTimeout);
  if (!version.ok())
    return false;
  if (decode_process_text(version.out).find("Android Debug Bridge") == std::string::npos) {
    return false;
  }
  ProcessResult status = run({"devices"}, kAdbQueryTimeout);
  if (status.ok())
    return true;
  if (status.timed_out)
    return false;
  ProcessResult started = run({"start-server"}, kAdbServerStartTimeout);
  if (!started.started || started.timed_out)
    return false;
  return check_adb_server_status();
}

std::vector<std::string> ADBManager::get_devices() {
  return list_devices().value_or(std::vector<std::string>{});
}

std::optional<std::vector<std::string>> ADBManager::list_devices() {
  ProcessResult first = run({"devices"}, kAdbQueryTimeout);
  std::string failure = strict_failure(first);
  if (failure.empty())
    return parse_device_list(decode_process_text(first.out));

  print("获取设备列表失败: " + failure);
  if (first.timed_out)
    return std::nullopt;
  print("尝试启动ADB服务...");
  if (run({"start-server"}, kAdbServerStartTimeout).timed_out) {
    print("启动ADB服务并获取设备列表失败: ADB服务启动超时");
    return std::nullopt;
  }
  print("ADB服务已启动，再次尝试获取设备列表...");
  ProcessResult retry = run({"devices"}, kAdbQueryTimeout);
  failure = strict_failure(retry);
  if (!failure.empty()) {
    print("启动ADB服务并获取设备列表失败: " + failure);
    return std::nullopt;
  }
  auto devices = parse_device_list(decode_process_text(retry.out));
  print("重试后获取到 " + std::to_string(devices.size()) + " 个设备");
  return devices;
}

bool ADBManager::connect(const std::string& device_address) {
  // A new connection may be another device behind the same address: its
  // capture methods are measured again.
  if (runtime_.capture_methods)
    runtime_.capture_methods->forget(device_address);
  ProcessResult result = run({"connect", device_address}, kAdbConnectTimeout);
  std::string failure = strict_failure(result);
  if (!failure.empty()) {
    print("连接设备失败: " + failure);
    return false;
  }
  return decode_process_text(result.out).find("connected to") != std::string::npos;
}

bool ADBManager::disconnect(const std::string& device_address) {
  if (runtime_.capture_methods)
    runtime_.capture_methods->forget(device_address);
  std::string failure = strict_failure(run({"disconnect", device_address}, kAdbConnectTimeout));
  if (!failure.empty()) {
    print("断开连接失败: " + failure);
    return false;
  }
  return true;
}

std::map<std::string, std::string> ADBManager::get_device_info(const std::string& device_id) {
  ProcessResult result = run({"-s", device_id, "shell", "getprop"}, kAdbQueryTimeout);
  std::string failure = strict_failure(result);
  if (!failure.empty()) {
    print("获取设备信息失败: " + failure);
    return {};
  }
  return parse_getprop(decode_process_text(result.out));
}

bool ADBManager::is_device_connected(const std::string& device_id) {
  for (const auto& serial : get_devices()) {
    if (serial == device_id)
      return true;
  }
  return false;
}

std::vector<std::string> parse_device_list(const std::string& text) {
  std::vector<std::string> serials;
  auto lines = split(trim(text), '\n');
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.empty())
      continue;
    auto fields = split(line, '\t');
    if (fields.size() == 2 && fields[1] == "device")
      serials.push_back(fields[0]);
  }
  return serials;
}

std::map<std::string, std::string> parse_getprop(const std::string& text) {
  // "[name]: [value]" at the start of a line, each bracket's contents the
  // shortest that fits: the name ends at its first "]: [", the value at the
  // first "]" after that. Scanned by hand: a regular expression recurses per
  // character and overflows the stack on a long line.
  std::map<std::string, std::string> properties;
  for (const auto& line : split(trim(text), '\n')) {
    if (line.empty() || line[0] != '[')
      continue;
    const size_t name_end = line.find("]: [", 1);
    if (name_end == std::string::npos)
      continue;
    const size_t value_start = name_end + 4;
    const size_t value_end = line.find(']', value_start);
    // A carriage return inside either bracket is a broken line, not a pair.
    if (value_end == std::string::npos || line.find('\r') < value_end)
      continue;
    properties[line.substr(1, name_end - 1)] = line.substr(value_start, value_end - value_start);
  }
  return properties;
}

}  // namespace quillet
