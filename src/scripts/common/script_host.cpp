#include "scripts/common/script_host.h"

#include <cstdio>
#include <exception>

namespace quillet {

std::optional<std::string> run_script_body(const std::function<void()>& body) {
  std::string message;
  try {
    body();
    return std::nullopt;
  } catch (const std::exception& error) {
    message = error.what();
  } catch (...) {
    message = "unknown error";
  }
  const std::string report = "Exception in script worker: " + message + "\n";
  std::fwrite(report.data(), 1, report.size(), stderr);
  std::fflush(stderr);
  return message;
}

}  // namespace quillet
