#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillet::sim::transport {

// A connected TCP socket, owned. Reads block; shutdown() from another thread
// wakes a blocked reader, which then sees the end of the stream.
class TcpSocket {
 public:
  TcpSocket() = default;
  explicit TcpSocket(intptr_t handle, std::string peer);
  ~TcpSocket();
  TcpSocket(TcpSocket&& other) noexcept;
  TcpSocket& operator=(TcpSocket&& other) noexcept;
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  bool valid() const { return handle_ >= 0; }
  // Exactly `size` bytes, or false at the end of the stream or on an error.
  bool read_exact(char* buffer, size_t size);
  // Up to `size` bytes: how many came, 0 at the end of the stream, kTimedOut
  // when the read timeout passed, -1 on an error.
  long read_some(char* buffer, size_t size);
  static constexpr long kTimedOut = -2;
  bool write_all(const std::string& bytes);
  void shutdown();
  // Reads give up (false) after this long without data; 0 waits for ever.
  void set_read_timeout(double seconds);
  const std::string& peer() const { return peer_; }

  // A client connection, for tests and tools.
  static std::optional<TcpSocket> connect_to(const std::string& host, uint16_t port,
                                             std::string& error);

 private:
  void close_handle();

  intptr_t handle_ = -1;
  std::string peer_;
};

// A listening socket on a loopback address.
class TcpListener {
 public:
  TcpListener() = default;
  ~TcpListener();
  TcpListener(TcpListener&& other) noexcept;
  TcpListener& operator=(TcpListener&& other) noexcept;
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  // Port 0 takes a free port. Only loopback addresses are taken: a simulated
  // device has no business on a network other hosts reach.
  static std::optional<TcpListener> listen(const std::string& host, uint16_t port,
                                           std::string& error);
  uint16_t port() const { return port_; }
  // The next client, or nothing when none came within the time or the
  // system refused to hand one over; `error` then says why (empty when no
  // client came).
  std::optional<TcpSocket> accept(double timeout_seconds, std::string* error = nullptr);

 private:
  intptr_t handle_ = -1;
  uint16_t port_ = 0;
};

// The IPv4 address of a loopback host name ("127.0.0.1", "localhost"), or nothing.
std::optional<std::string> loopback_address(const std::string& host);

}  // namespace quillet::sim::transport
