#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/clock.h"
#include "service_request.h"
#include "sim_device.h"
#include "transport_stream.h"

namespace quillet::sim::transport {

struct ServiceContext {
  SimDevice& device;
  Clock& clock;
  std::function<void(const std::string&)> log;
};

// Serves one opened stream to its end: runs the command, transfers the files,
// installs the package. Returns when the stream is done or the host left.
void run_service(const ServiceRequest& request, TransportStream& stream, ServiceContext& context);

// The file transfer service behind "sync:".
void run_sync(TransportStream& stream, ServiceContext& context);

// Shell protocol v2 packet ids.
enum ShellPacket : uint8_t {
  kShellStdin = 0,
  kShellStdout = 1,
  kShellStderr = 2,
  kShellExit = 3,
  kShellCloseStdin = 4,
  kShellWindowSize = 5,
};

// One shell protocol v2 packet: id, little-endian length, bytes.
std::string shell_packet(uint8_t id, const std::string& data);

// The package an APK's bytes hold, as far as the simulated package manager
// can tell: the keyboard by its name in the manifest, anything else as one
// generic package.
std::string package_in_apk(const std::string& bytes);

}  // namespace quillet::sim::transport
