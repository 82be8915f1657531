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
// flight until the host's OKAY). The same control binds the host: past
// kInboxWindow unread bytes the device holds back its OKAY until the service
// has read, so a host that streams faster than the service reads waits. Safe between the
// connection's reader thread and the service's own thread.
class TransportStream {
 public:
  static constexpr size_t kInboxWindow = 256 * 1024;

  // `send` puts one message on the connection; false once it is gone.
  using Sender = std::function<bool(const Message&)>;

  TransportStream(uint32_t local_id, uint32_t remote_id, size_t max_payload, Sender send);

  uint32_t local_id() const { return local_id_; }
  uint32_t remote_id() const { return remote_id_; }

  // What the connection's reader does after a delivery.
  enum class Delivery {
    kAcknowledge,  // send OKAY now: the host may write again
    kHold,         // the stream's buffer is full; the service sends OKAY once it read
    kOverrun,      // the host wrote again without waiting for OKAY: a protocol break
  };

  // From the connection's reader.
  Delivery deliver(const std::string& data);
  void peer_ready();
  void peer_closed();

  // From the service. Reads give false once the stream ended before `size`
  // bytes came; writes give false once the host closed the stream.
  bool read_exact(size_t size, std::string& out);
  // What is there, up to `most` bytes (at least one, waiting for it); false
  // once the stream ended with nothing left.
  bool read_some(size_t most, std::string& out);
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
  // Sends the OKAY that a held delivery owes, when it is owed and `wanted`
  // says the service is ready for more. Called with `lock` held; drops it.
  void release_hold(std::unique_lock<std::mutex>& lock, bool wanted);

  std::string inbox_;
  bool holding_ = false;  // an OKAY is owed to the host
  bool may_write_ = true;
  bool peer_closed_ = false;
  bool finished_ = false;
};

}  // namespace quillet::sim::transport
