#include "tcp_socket.h"

#include <cerrno>
#include <cstring>
#include <mutex>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using socklen_t = int;
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#endif

namespace quillet::sim::transport {

namespace {

#ifdef _WIN32
using Native = SOCKET;
const Native kInvalid = INVALID_SOCKET;
constexpr int kSendFlags = 0;
void close_native(intptr_t handle) {
  closesocket(static_cast<SOCKET>(handle));
}
std::string last_error() {
  return "socket error " + std::to_string(WSAGetLastError());
}
#else
using Native = int;
const Native kInvalid = -1;
constexpr int kSendFlags = MSG_NOSIGNAL;
void close_native(intptr_t handle) {
  ::close(static_cast<int>(handle));
}
std::string last_error() {
  return std::strerror(errno);
}
#endif

Native native(intptr_t handle) {
  return static_cast<Native>(handle);
}

// Sockets need their library started once on Windows; elsewhere nothing.
void start_sockets() {
  static std::once_flag once;
  std::call_once(once, [] {
#ifdef _WIN32
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
#endif
  });
}

std::string describe(const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN] = {0};
  inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

}  // namespace

std::optional<std::string> loopback_address(const std::string& host) {
  const std::string address = host == "localhost" ? "127.0.0.1" : host;
  in_addr parsed{};
  if (inet_pton(AF_INET, address.c_str(), &parsed) != 1)
    return std::nullopt;
  if ((ntohl(parsed.s_addr) >> 24) != 127)
    return std::nullopt;
  return address;
}

TcpSocket::TcpSocket(intptr_t handle, std::string peer) : handle_(handle), peer_(std::move(peer)) {
  int on = 1;
  setsockopt(native(handle_), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on),
             sizeof on);
}

TcpSocket::~TcpSocket() {
  close_handle();
}

TcpSocket::TcpSocket(TcpSocket&& other) noexcept
    : handle_(other.handle_), peer_(std::move(other.peer_)) {
  other.handle_ = -1;
}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
  if (this != &other) {
    close_handle();
    handle_ = other.handle_;
    peer_ = std::move(other.peer_);
    other.handle_ = -1;
  }
  return *this;
}

void TcpSocket::close_handle() {
  if (handle_ >= 0)
    close_native(handle_);
  handle_ = -1;
}

bool TcpSocket::read_exact(char* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    const auto got = ::recv(native(handle_), buffer + done, static_cast<int>(size - done), 0);
    if (got <= 0)
      return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

long TcpSocket::read_some(char* buffer, size_t size) {
  const auto got = ::recv(native(handle_), buffer, static_cast<int>(size), 0);
  if (got >= 0)
    return static_cast<long>(got);
#ifdef _WIN32
  return WSAGetLastError() == WSAETIMEDOUT ? kTimedOut : -1;
#else
  return errno == EAGAIN || errno == EWOULDBLOCK ? kTimedOut : -1;
#endif
}

bool TcpSocket::write_all(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const auto sent = ::send(native(handle_), bytes.data() + done,
                             static_cast<int>(bytes.size() - done), kSendFlags);
    if (sent <= 0)
      return false;
    done += static_cast<size_t>(sent);
  }
  return true;
}

void TcpSocket::shutdown() {
  if (handle_ < 0)
    return;
#ifdef _WIN32
  ::shutdown(native(handle_), SD_BOTH);
#else
  ::shutdown(native(handle_), SHUT_RDWR);
#endif
}

void TcpSocket::set_read_timeout(double seconds) {
#ifdef _WIN32
  const DWORD limit = static_cast<DWORD>(seconds * 1000);
#else
  timeval limit{};
  limit.tv_sec = static_cast<time_t>(seconds);
  limit.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(limit.tv_sec)) * 1e6);
#endif
  setsockopt(native(handle_), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit),
             sizeof limit);
}

std::optional<TcpSocket> TcpSocket::connect_to(const std::string& host, uint16_t port,
                                               std::string& error) {
  start_sockets();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
    error = "not an IPv4 address: " + host;
    return std::nullopt;
  }
  const auto handle = ::socket(AF_INET, SOCK_STREAM, 0);
  if (handle == kInvalid) {
    error = last_error();
    return std::nullopt;
  }
  if (::connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    error = last_error();
    close_native(static_cast<intptr_t>(handle));
    return std::nullopt;
  }
  return TcpSocket(static_cast<intptr_t>(handle), describe(address));
}

TcpListener::~TcpListener() {
  if (handle_ >= 0)
    close_native(handle_);
}

TcpListener::TcpListener(TcpListener&& other) noexcept
    : handle_(other.handle_), port_(other.port_) {
  other.handle_ = -1;
}

TcpListener& TcpListener::operator=(TcpListener&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0)
      close_native(handle_);
    handle_ = other.handle_;
    port_ = other.port_;
    other.handle_ = -1;
  }
  return *this;
}

std::optional<TcpListener> TcpListener::listen(const std::string& host, uint16_t port,
                                               std::string& error) {
  start_sockets();
#ifndef _WIN32
  // A client that goes away must not take the daemon with it.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  auto address_text = loopback_address(host);
  if (!address_text) {
    error = "refusing to listen on " + host + ": only loopback addresses (127.x.x.x) are served";
    return std::nullopt;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  inet_pton(AF_INET, address_text->c_str(), &address.sin_addr);
  const auto handle = ::socket(AF_INET, SOCK_STREAM, 0);
  if (handle == kInvalid) {
    error = last_error();
    return std::nullopt;
  }
  int on = 1;
  setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
  if (::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(handle, 16) != 0) {
    error = "cannot listen on " + *address_text + ":" + std::to_string(port) + ": " + last_error();
    close_native(static_cast<intptr_t>(handle));
    return std::nullopt;
  }
  socklen_t length = sizeof address;
  getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length);
  TcpListener listener;
  listener.handle_ = static_cast<intptr_t>(handle);
  listener.port_ = ntohs(address.sin_port);
  return listener;
}

std::optional<TcpSocket> TcpListener::accept(double timeout_seconds, std::string* error) {
  if (error)
    error->clear();
#ifdef _WIN32
  WSAPOLLFD waiting{native(handle_), POLLRDNORM, 0};
  if (WSAPoll(&waiting, 1, static_cast<int>(timeout_seconds * 1000)) <= 0)
    return std::nullopt;
#else
  pollfd waiting{native(handle_), POLLIN, 0};
  if (::poll(&waiting, 1, static_cast<int>(timeout_seconds * 1000)) <= 0)
    return std::nullopt;
#endif
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  const auto client = ::accept(native(handle_), reinterpret_cast<sockaddr*>(&peer), &length);
  if (client == kInvalid) {
    if (error)
      *error = last_error();
    return std::nullopt;
  }
  return TcpSocket(static_cast<intptr_t>(client), describe(peer));
}

}  // namespace quillet::sim::transport
