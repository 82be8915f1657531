#include "adb_testbed.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "platform/clock.h"
#include "tcp_socket.h"

namespace quillet::e2e {

namespace fs = std::filesystem;

namespace {

const char* const kServerPortVariable = "ANDROID_ADB_SERVER_PORT";

std::string make_folder() {
  static std::atomic<int> counter{0};
  fs::path folder = fs::temp_directory_path() /
                    ("quillet-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::create_directories(folder);
  return folder.string();
}

bool port_answers(uint16_t port) {
  std::string error;
  return sim::transport::TcpSocket::connect_to("127.0.0.1", port, error).has_value();
}

void set_variable(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace

uint16_t free_port() {
  std::string error;
  auto listener = sim::transport::TcpListener::listen("127.0.0.1", 0, error);
  return listener ? listener->port() : 0;
}

std::string scenario_variant(const std::string& scenario_file,
                             const std::function<void(nlohmann::json&)>& change) {
  std::ifstream in(scenario_file);
  nlohmann::json scenario = nlohmann::json::parse(in);
  change(scenario);
  static std::atomic<int> counter{0};
  const fs::path path =
      fs::temp_directory_path() / ("quillet-e2e-scenario-" + std::to_string(::getpid()) + "-" +
                                   std::to_string(counter++) + ".json");
  std::ofstream(path) << scenario.dump(2);
  return path.string();
}

AdbTestbed::AdbTestbed(const std::string& scenario_file) : folder_(make_folder()) {
  SystemClock clock;
  if (const char* previous = std::getenv(kServerPortVariable)) {
    had_port_ = true;
    previous_port_ = previous;
  }
  const uint16_t server_port = free_port();
  set_variable(kServerPortVariable, std::to_string(server_port));
  // The server runs in the foreground so that its process id is the test's to kill.
  server_ = std::make_unique<ChildProcess>(
      "adb", std::vector<std::string>{"nodaemon", "server"}, folder_ + "/adb-server.log",
      std::map<std::string, std::string>{{kServerPortVariable, std::to_string(server_port)}});
  // No client may run before the server listens: it would fork a server of its own.
  const double until = clock.monotonic() + 20;
  while (!port_answers(server_port)) {
    if (!server_->running() || clock.monotonic() > until) {
      failure_ = "the private adb server did not come up";
      return;
    }
    clock.sleep(0.05);
  }

  daemon_ = std::make_unique<ChildProcess>(
      QUILLET_SIMDEVICE_PATH, std::vector<std::string>{"--scenario", scenario_file, "--port", "0"},
      folder_ + "/simdevice.log");
  const std::string marker = "listening on 127.0.0.1:";
  if (!daemon_->wait_for_output(marker, 20)) {
    failure_ = "quillet-simdevice did not start: " + daemon_->output();
    return;
  }
  const std::string text = daemon_->output();
  daemon_port_ = static_cast<uint16_t>(std::stoi(text.substr(text.find(marker) + marker.size())));
  serial_ = "127.0.0.1:" + std::to_string(daemon_port_);
  adb({"connect", serial_});
  if (!wait_for_listing(true, 20))
    failure_ = "the device " + serial_ + " was not listed after adb connect";
}

AdbTestbed::~AdbTestbed() {
  daemon_.reset();
  server_.reset();
  if (had_port_) {
    set_variable(kServerPortVariable, previous_port_);
  } else {
    ::unsetenv(kServerPortVariable);
  }
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

ProcessResult AdbTestbed::adb(const std::vector<std::string>& arguments, double timeout) {
  std::vector<std::string> argv{"adb"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return SystemProcessRunner().run(argv, timeout);
}

bool AdbTestbed::wait_for_listing(bool listed, double timeout) {
  SystemClock clock;
  const double until = clock.monotonic() + timeout;
  for (;;) {
    const std::string out = adb({"devices"}, 10).out;
    if ((out.find(serial_ + "\tdevice") != std::string::npos) == listed)
      return true;
    if (clock.monotonic() > until)
      return false;
    clock.sleep(0.2);
  }
}

std::vector<DaemonEvent> AdbTestbed::events(const std::string& kind) {
  std::vector<DaemonEvent> found;
  std::istringstream lines(daemon_ ? daemon_->output() : std::string());
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("event ", 0) != 0)
      continue;
    const size_t open = line.find(' ', 6);
    const size_t scene = line.rfind(" on ");
    if (open == std::string::npos || scene == std::string::npos || scene < open)
      continue;
    DaemonEvent event;
    event.kind = line.substr(6, open - 6);
    event.args = nlohmann::json::parse(line.substr(open + 1, scene - open - 1))
                     .get<std::vector<std::string>>();
    event.scene = line.substr(scene + 4);
    if (kind.empty() || event.kind == kind)
      found.push_back(std::move(event));
  }
  return found;
}

std::string AdbTestbed::logs() const {
  return "--- quillet-simdevice ---\n" + (daemon_ ? daemon_->output() : std::string()) +
         "--- adb server ---\n" + (server_ ? server_->output() : std::string());
}

}  // namespace quillet::e2e
