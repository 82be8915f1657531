#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "child_process.h"
#include "platform/process_runner.h"

namespace quillet::e2e {

// One input the daemon reported, from its "event KIND [ARGS] on SCENE" lines.
struct DaemonEvent {
  std::string kind;
  std::vector<std::string> args;
  std::string scene;
};

// A private world for one test: its own adb server on a free port (so that no
// test touches the user's server), its own quillet-simdevice on another, and
// the server connected to it. The process environment points adb clients at
// the private server while the testbed lives; both processes are killed by
// their process ids when it goes.
class AdbTestbed {
 public:
  explicit AdbTestbed(const std::string& scenario_file);
  ~AdbTestbed();
  AdbTestbed(const AdbTestbed&) = delete;
  AdbTestbed& operator=(const AdbTestbed&) = delete;

  // Empty when everything came up; otherwise what did not.
  const std::string& failure() const { return failure_; }
  const std::string& serial() const { return serial_; }
  uint16_t daemon_port() const { return daemon_port_; }
  ChildProcess& daemon() { return *daemon_; }
  ChildProcess& server() { return *server_; }

  // The real adb client, through the private server.
  ProcessResult adb(const std::vector<std::string>& arguments, double timeout = 30);
  // Polls `adb devices` until the device is listed as "device" (or not).
  bool wait_for_listing(bool listed, double timeout);
  std::vector<DaemonEvent> events(const std::string& kind = {});
  // Both processes' output, for the report of a failing test.
  std::string logs() const;

 private:
  std::string folder_;
  std::string previous_port_;
  bool had_port_ = false;
  std::unique_ptr<ChildProcess> server_;
  std::unique_ptr<ChildProcess> daemon_;
  uint16_t daemon_port_ = 0;
  std::string serial_;
  std::string failure_;
};

// A port nothing listens on right now.
uint16_t free_port();

// A copy of a scenario file with `change` applied to its JSON, in a temporary file.
std::string scenario_variant(const std::string& scenario_file,
                             const std::function<void(nlohmann::json&)>& change);

}  // namespace quillet::e2e
