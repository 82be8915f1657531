#pragma once

#include <optional>
#include <string>

#include "adb_message.h"
#include "tcp_socket.h"

namespace quillet::e2e {

// A host that speaks the transport protocol by hand, to send the daemon what
// the real client never would.
class RawAdbClient {
 public:
  bool connect(uint16_t port) {
    std::string error;
    auto socket = sim::transport::TcpSocket::connect_to("127.0.0.1", port, error);
    if (!socket)
      return false;
    socket_ = std::move(*socket);
    socket_.set_read_timeout(10);
    return true;
  }

  bool send(const sim::transport::Message& message) {
    return send_bytes(sim::transport::encode_message(message));
  }
  bool send_bytes(const std::string& bytes) { return socket_.write_all(bytes); }

  // The next message; nothing at the end of the stream or after 10 s.
  std::optional<sim::transport::Message> read() {
    char raw[sim::transport::kHeaderSize];
    if (!socket_.read_exact(raw, sizeof raw))
      return std::nullopt;
    const auto header = sim::transport::decode_header(raw);
    sim::transport::Message message{header.command, header.arg0, header.arg1,
                                    std::string(header.length, '\0')};
    if (header.length > 0 && !socket_.read_exact(message.payload.data(), header.length))
      return std::nullopt;
    return message;
  }

  // CNXN both ways; true when the device answered with its own.
  bool handshake() {
    using namespace sim::transport;
    if (!send({kCnxn, kProtocolVersion, 1024 * 1024, "host::features=shell_v2,cmd"}))
      return false;
    auto answer = read();
    return answer && answer->command == kCnxn;
  }

  // True when the daemon ends the connection within 10 s, with nothing more sent.
  bool closed_by_peer() {
    char byte;
    const long got = socket_.read_some(&byte, 1);
    return got == 0 || got == -1;
  }

  void close() { socket_ = sim::transport::TcpSocket(); }

 private:
  sim::transport::TcpSocket socket_;
};

}  // namespace quillet::e2e
