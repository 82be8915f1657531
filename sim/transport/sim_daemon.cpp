#include "sim_daemon.h"

#include <algorithm>
#include <thread>

#include "platform/print_sink.h"

namespace quillet::sim::transport {

namespace {

constexpr double kPollSeconds = 0.2;

std::string property(SimDevice& device, const std::string& name) {
  std::string value = device.shell("getprop " + name).out;
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
    value.pop_back();
  return value;
}

}  // namespace

double accept_backoff_seconds(int failures) {
  if (failures <= 0)
    return 0.0;
  constexpr double kFirst = 0.05;
  constexpr double kLongest = 2.0;
  double wait = kFirst;
  for (int i = 1; i < failures && wait < kLongest; ++i)
    wait *= 2;
  return std::min(wait, kLongest);
}

SimDaemon::SimDaemon(std::shared_ptr<SimDevice> device, std::shared_ptr<Clock> clock,
                     TcpListener listener)
    : device_(std::move(device)), clock_(std::move(clock)), listener_(std::move(listener)) {}

std::string SimDaemon::banner(SimDevice& device) {
  return "device::ro.product.name=" + property(device, "ro.product.name") +
         ";ro.product.model=" + property(device, "ro.product.model") +
         ";ro.product.device=" + property(device, "ro.product.device") +
         ";features=shell_v2,cmd,stat_v2,ls_v2,fixed_push_mkdir";
}

void SimDaemon::close_all(const std::string& reason) {
  for (auto& weak : connections_) {
    if (auto connection = weak.lock())
      connection->close(reason);
  }
  connections_.clear();
}

void SimDaemon::run() {
  const std::string identity = banner(*device_);
  bool online = true;
  int accept_failures = 0;
  int drops = device_->drops_so_far();
  while (!stopping_) {
    // A dropped link closes every transport; the host must connect again.
    if (const int now_drops = device_->drops_so_far(); now_drops != drops) {
      drops = now_drops;
      print("link dropped: closing its transports");
      close_all("the link dropped");
    }
    const bool now_online = device_->is_online();
    if (online && !now_online) {
      print("device offline: dropping its connections");
      close_all("the device went offline");
    } else if (!online && now_online) {
      print("device online again");
    }
    online = now_online;
    std::string refused;
    auto client = listener_.accept(kPollSeconds, &refused);
    if (!client && !refused.empty()) {
      if (accept_failures++ == 0)
        print("accept failed: " + refused + "; backing off");
      clock_->sleep(accept_backoff_seconds(accept_failures));
      continue;
    }
    if (!client)
      continue;
    if (accept_failures > 0) {
      print("accepting again after " + std::to_string(accept_failures) + " failures");
      accept_failures = 0;
    }
    if (!online) {
      print("turned away " + client->peer() + ": the device is offline");
      continue;
    }
    auto connection = std::make_shared<DeviceConnection>(next_number_++, std::move(*client),
                                                         device_, clock_, identity);
    connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                      [](const auto& weak) { return weak.expired(); }),
                       connections_.end());
    connections_.push_back(connection);
    std::thread([connection] { connection->serve(); }).detach();
  }
  close_all("the daemon stopped");
}

}  // namespace quillet::sim::transport
