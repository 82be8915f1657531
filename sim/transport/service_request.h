#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillet::sim::transport {

enum class ServiceKind {
  kShell,    // "shell:": raw output, no exit code
  kShellV2,  // "shell,v2,...:": framed stdout, stderr and exit code
  kExec,     // "exec:": raw bytes of stdout and stderr
  kInstall,  // "exec:cmd package 'install' -S SIZE": the package's bytes follow
  kSync,     // "sync:": file transfer requests
};

struct ServiceRequest {
  ServiceKind kind = ServiceKind::kShell;
  std::string command;  // the command line for the device's shell
  uint64_t install_size = 0;
};

// What an OPEN asks for; nothing when the device offers no such service.
std::optional<ServiceRequest> parse_service(std::string name);

}  // namespace quillet::sim::transport
