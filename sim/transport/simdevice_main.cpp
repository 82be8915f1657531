// quillet-simdevice: the simulated device behind the real adb client.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/interrupt_watcher.h"
#include "platform/print_sink.h"
#include "scenario.h"
#include "sim_daemon.h"
#include "sim_device.h"
#include "tcp_socket.h"

namespace {

using namespace quillet;
using namespace quillet::sim;

struct DaemonOptions {
  std::string scenario;
  std::string host = "127.0.0.1";
  int port = 0;
};

const char* const kUsage =
    "usage: quillet-simdevice --scenario FILE [--port N] [--host 127.0.0.1]\n"
    "  Serves the scenario's device to adb on a loopback port (port 0 or none: a free one).\n"
    "  Then: adb connect 127.0.0.1:PORT\n";

std::optional<DaemonOptions> parse_options(const std::vector<std::string>& args,
                                           std::string& error) {
  DaemonOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--help" || flag == "-h") {
      error.clear();
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      error = "missing value after " + flag;
      return std::nullopt;
    }
    const std::string& value = args[++i];
    if (flag == "--scenario") {
      options.scenario = value;
    } else if (flag == "--host") {
      options.host = value;
    } else if (flag == "--port") {
      if (value.empty() || value.size() > 5 ||
          value.find_first_not_of("0123456789") != value.npos || std::stoi(value) > 65535) {
        error = "not a port number: " + value;
        return std::nullopt;
      }
      options.port = std::stoi(value);
    } else {
      error = "unknown option: " + flag;
      return std::nullopt;
    }
  }
  if (options.scenario.empty()) {
    error = "--scenario FILE is required";
    return std::nullopt;
  }
  return options;
}

std::string event_line(const InputEvent& event) {
  return "event " + event.kind + " " + nlohmann::json(event.args).dump() + " on " + event.scene;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto options = parse_options(quillet::program_arguments(argc, argv), error);
  if (!options) {
    std::fputs(error.empty() ? "" : ("quillet-simdevice: " + error + "\n").c_str(), stderr);
    std::fputs(kUsage, error.empty() ? stdout : stderr);
    return error.empty() ? 0 : 2;
  }
  std::shared_ptr<transport::SimDaemon> daemon;
  // Before any other thread starts, so that they all leave the signals to it.
  InterruptWatcher watcher([&daemon] {
    if (daemon)
      daemon->stop();
  });

  Scenario scenario;
  try {
    scenario = load_scenario_file(options->scenario);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "quillet-simdevice: %s\n", failure.what());
    return 2;
  }
  auto listener =
      transport::TcpListener::listen(options->host, static_cast<uint16_t>(options->port), error);
  if (!listener) {
    std::fprintf(stderr, "quillet-simdevice: %s\n", error.c_str());
    return 2;
  }
  auto clock = std::make_shared<SystemClock>();
  auto device = std::make_shared<SimDevice>(std::move(scenario), clock);
  device->set_encode_every_capture(true);
  device->set_event_listener([](const InputEvent& event) { print(event_line(event)); });
  const uint16_t port = listener->port();
  daemon = std::make_shared<transport::SimDaemon>(device, clock, std::move(*listener));
  print("quillet-simdevice: scenario '" + options->scenario + "' listening on " +
        *transport::loopback_address(options->host) + ":" + std::to_string(port));
  daemon->run();
  print("quillet-simdevice: stopped");
  std::fflush(stdout);
  // Service threads may still sit in a slow command; they go with the process.
  std::_Exit(0);
}
