#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime.h"

namespace quillet {

// Validates the adb executable, keeps its server running and lists devices.
// Every operation is synchronous and reports failure by its result.
class ADBManager {
 public:
  explicit ADBManager(std::string adb_path = "adb", Runtime runtime = Runtime::system());

  bool check_adb_server_status();
  bool validate_adb_path();
  std::vector<std::string> get_devices();
  // As get_devices, with nothing (rather than an empty list) when adb failed.
  std::optional<std::vector<std::string>> list_devices();
  bool connect(const std::string& device_address);
  bool disconnect(const std::string& device_address);
  std::map<std::string, std::string> get_device_info(const std::string& device_id);
  bool is_device_connected(const std::string& device_id);

  std::string adb_path;

 private:
  ProcessResult run(const std::vector<std::string>& arguments, double timeout);

  Runtime runtime_;
};

// The serials of `adb devices` output that are in the state "device".
std::vector<std::string> parse_device_list(const std::string& text);

// `getprop` output as a property map.
std::map<std::string, std::string> parse_getprop(const std::string& text);

}  // namespace quillet
