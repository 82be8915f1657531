#include "device_services.h"

#include <algorithm>
#include <cctype>

#include "sim_runner.h"

namespace quillet::sim::transport {

namespace {

std::string lower(std::string text) {
  for (auto& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A command line as the device runs it: slow-command faults and the
// scenario's capture delays hold it first.
ShellReply run_command(const std::string& line, ServiceContext& context, bool exec_out) {
  const double delay =
      context.device.extra_delay(line) + context.device.capture_delay(exec_out, line);
  if (delay > 0)
    context.clock.sleep(delay);
  return context.device.shell(line);
}

// The largest package the device takes; the input-method package is a few
// hundred kilobytes.
constexpr uint64_t kLargestInstall = 64ull * 1024 * 1024;

std::string size_text(uint64_t bytes) {
  return std::to_string(bytes) + " B";
}

void serve_shell(const ServiceRequest& request, TransportStream& stream, ServiceContext& context) {
  const bool v2 = request.kind == ServiceKind::kShellV2;
  const std::string label = v2 ? "shell v2: " : "shell: ";
  ShellReply reply;
  if (request.command.empty()) {
    reply = {"", "interactive shells are not offered by this device\n", 1};
  } else {
    reply = run_command(request.command, context, false);
  }
  if (context.device.translates_line_ends()) {
    reply.out = translate_line_ends(reply.out);
    reply.err = translate_line_ends(reply.err);
  }
  context.log(label + request.command + " -> exit " + std::to_string(reply.exit_code) + " (" +
              size_text(reply.out.size()) + " out, " + size_text(reply.err.size()) + " err)");
  if (!v2) {
    stream.write(reply.out + reply.err);
    return;
  }
  if (!reply.out.empty() && !stream.write(shell_packet(kShellStdout, reply.out)))
    return;
  if (!reply.err.empty() && !stream.write(shell_packet(kShellStderr, reply.err)))
    return;
  stream.write(shell_packet(kShellExit, std::string(1, static_cast<char>(reply.exit_code & 0xFF))));
}

void serve_exec(const ServiceRequest& request, TransportStream& stream, ServiceContext& context) {
  const ShellReply reply = run_command(request.command, context, true);
  context.log("exec: " + request.command + " -> " + size_text(reply.out.size() + reply.err.size()));
  stream.write(reply.out + reply.err);
}

void serve_install(const ServiceRequest& request, TransportStream& stream,
                   ServiceContext& context) {
  if (request.install_size > kLargestInstall) {
    context.log("install: refused " + size_text(request.install_size) + ", more than " +
                size_text(kLargestInstall));
    stream.write("Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]\n");
    return;
  }
  // Read as it comes: the stream's flow control holds the host back while
  // the package builds up here.
  std::string apk;
  std::string chunk;
  while (apk.size() < request.install_size) {
    if (!stream.read_some(request.install_size - apk.size(), chunk)) {
      context.log("install: the stream ended before the " + size_text(request.install_size) +
                  " announced");
      return;
    }
    apk += chunk;
  }
  const std::string package = package_in_apk(apk);
  context.device.install_package(package);
  context.log("install: " + size_text(apk.size()) + " -> " + package);
  stream.write("Success\n");
}

}  // namespace

std::string shell_packet(uint8_t id, const std::string& data) {
  std::string packet(1, static_cast<char>(id));
  put_u32(packet, static_cast<uint32_t>(data.size()));
  return packet + data;
}

std::string package_in_apk(const std::string& bytes) {
  const std::string name = "adbkeyboard";
  std::string wide;
  for (char c : name) {
    wide += c;
    wide += '\0';
  }
  const std::string folded = lower(bytes);
  if (folded.find(name) != std::string::npos || folded.find(wide) != std::string::npos)
    return "com.android.adbkeyboard";
  return "com.sim.installed";
}

void run_service(const ServiceRequest& request, TransportStream& stream, ServiceContext& context) {
  switch (request.kind) {
    case ServiceKind::kShell:
    case ServiceKind::kShellV2:
      serve_shell(request, stream, context);
      break;
    case ServiceKind::kExec:
      serve_exec(request, stream, context);
      break;
    case ServiceKind::kInstall:
      serve_install(request, stream, context);
      break;
    case ServiceKind::kSync:
      run_sync(stream, context);
      break;
  }
}

}  // namespace quillet::sim::transport
