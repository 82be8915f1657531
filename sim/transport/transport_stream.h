#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "adb_message.h"

namespace quillet::sim::transport {

// One stream of a connection, as a service sees it: blocking reads of what the
// host wrote, and writes that keep the protocol's flow control (one WRTE in
// flight until the host's OKAY). Safe between the connection's reader thread
// and the service's own thread.
class TransportStream {
 public:
  // `send` puts one message on the connection; false once it is gone.
  using Sender = std::function<bool(const Message&)>;

  TransportStream(uint32_t local_id, uint32_t remote_id, size_t max_payload, Sender send);

  uint32_t local_id() const { return local_id_; }
  uint32_t remote_id() const { return remote_id_; }

  // From the connection's reader.
  void deliver(const std::string& data);
  void peer_ready();
  void peer_closed();

  // From the service. Reads give false once the stream ended before `size`
  // bytes came; writes give false once the host closed the stream.
  bool read_exact(size_t size, std::string& out);
  bool write(const std::string& data);
  // Ends the stream from the device's side (once; not after the host closed it).
  void finish();
  bool closed();

 private:
  const uint32_t local_id_;
  const uint32_t remote_id_;
  const size_t max_payload_;
  Sender send_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string inbox_;
  bool may_write_ = true;
  bool peer_closed_ = false;
  bool finished_ = false;
};

}  // namespace quillet::sim::transport
