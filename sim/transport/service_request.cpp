#include "service_request.h"

#include "device_shell.h"

namespace quillet::sim::transport {

namespace {

bool has_option(const std::string& options, const std::string& wanted) {
  size_t start = 0;
  while (start <= options.size()) {
    size_t end = options.find(',', start);
    if (end == std::string::npos)
      end = options.size();
    if (options.compare(start, end - start, wanted) == 0)
      return true;
    start = end + 1;
  }
  return false;
}

// The size of "cmd package install ... -S SIZE", when the line is one.
std::optional<uint64_t> install_size(const std::string& line) {
  std::string error;
  auto parsed = parse_command_line(line, error);
  if (!parsed || parsed->commands.size() != 1)
    return std::nullopt;
  const auto& words = parsed->commands[0].second.words;
  if (words.size() < 5 || words[0].text != "cmd" || words[1].text != "package" ||
      words[2].text != "install") {
    return std::nullopt;
  }
  for (size_t i = 3; i + 1 < words.size(); ++i) {
    if (words[i].text != "-S")
      continue;
    const std::string& size = words[i + 1].text;
    if (size.empty() || size.size() > 12 || size.find_first_not_of("0123456789") != size.npos)
      return std::nullopt;
    return std::stoull(size);
  }
  return std::nullopt;
}

}  // namespace

std::optional<ServiceRequest> parse_service(std::string name) {
  while (!name.empty() && name.back() == '\0')
    name.pop_back();
  if (name.find('\0') != std::string::npos)
    return std::nullopt;
  if (name == "sync:")
    return ServiceRequest{ServiceKind::kSync, {}, 0};
  if (name.rfind("exec:", 0) == 0) {
    ServiceRequest request{ServiceKind::kExec, name.substr(5), 0};
    if (auto size = install_size(request.command)) {
      request.kind = ServiceKind::kInstall;
      request.install_size = *size;
    }
    return request;
  }
  const size_t colon = name.find(':');
  if (colon == std::string::npos)
    return std::nullopt;
  const std::string head = name.substr(0, colon);
  if (head == "shell")
    return ServiceRequest{ServiceKind::kShell, name.substr(colon + 1), 0};
  if (head.rfind("shell,", 0) == 0) {
    const bool v2 = has_option(head.substr(6), "v2");
    return ServiceRequest{v2 ? ServiceKind::kShellV2 : ServiceKind::kShell, name.substr(colon + 1),
                          0};
  }
  return std::nullopt;
}

}  // namespace quillet::sim::transport
