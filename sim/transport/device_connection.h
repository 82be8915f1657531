#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "adb_message.h"
#include "platform/clock.h"
#include "sim_device.h"
#include "tcp_socket.h"
#include "transport_stream.h"

namespace quillet::sim::transport {

// One host's TCP connection to the simulated device: the handshake, then the
// streams the host opens, each served on a thread of its own so that a slow
// command holds up only its own stream. Input that breaks the protocol ends
// this connection and no other.
class DeviceConnection : public std::enable_shared_from_this<DeviceConnection> {
 public:
  DeviceConnection(int number, TcpSocket socket, std::shared_ptr<SimDevice> device,
                   std::shared_ptr<Clock> clock, std::string banner);

  // Serves until the host leaves, its input breaks the protocol or close() is called.
  void serve();
  // From another thread: the device drops the connection.
  void close(const std::string& reason);
  int number() const { return number_; }

 private:
  // False once the message was the last this connection takes.
  bool handle(const Header& header, const std::string& payload);
  void open_stream(uint32_t remote_id, const std::string& service);
  std::shared_ptr<TransportStream> find_stream(uint32_t local_id);
  void forget_stream(uint32_t local_id);
  bool send(const Message& message);
  void log(const std::string& line) const;
  // Ends the connection, keeping the first reason given.
  void end(const std::string& reason);

  const int number_;
  TcpSocket socket_;
  std::shared_ptr<SimDevice> device_;
  std::shared_ptr<Clock> clock_;
  const std::string banner_;
  std::mutex write_mutex_;
  std::mutex state_mutex_;
  std::map<uint32_t, std::shared_ptr<TransportStream>> streams_;
  uint32_t next_id_ = 1;
  size_t host_max_payload_ = kDeviceMaxPayload;
  bool connected_ = false;
  std::string end_reason_;
};

}  // namespace quillet::sim::transport
