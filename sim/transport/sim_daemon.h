#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device_connection.h"
#include "platform/clock.h"
#include "sim_device.h"
#include "tcp_socket.h"

namespace quillet::sim::transport {

// The simulated device on a loopback port: takes the hosts' connections and
// serves each on its own thread. While the scenario has the device offline it
// drops the connections it has and turns new ones away, as a device that
// vanished from the network would.
// How long to wait before the next accept after `failures` accepts in a row
// failed (out of file descriptors, say): the failing listener stays readable,
// so trying again at once would spin a core.
double accept_backoff_seconds(int failures);

class SimDaemon {
 public:
  SimDaemon(std::shared_ptr<SimDevice> device, std::shared_ptr<Clock> clock, TcpListener listener);

  // Serves until stop() is called.
  void run();
  void stop() { stopping_ = true; }
  uint16_t port() const { return listener_.port(); }

  // The identity a host reads at the handshake: product properties and the
  // features this device speaks.
  static std::string banner(SimDevice& device);

 private:
  void close_all(const std::string& reason);

  std::shared_ptr<SimDevice> device_;
  std::shared_ptr<Clock> clock_;
  TcpListener listener_;
  std::atomic<bool> stopping_{false};
  std::vector<std::weak_ptr<DeviceConnection>> connections_;
  int next_number_ = 1;
};

}  // namespace quillet::sim::transport
