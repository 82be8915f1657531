#include "utils/startup_trace.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "utils/local_time.h"
#include "utils/resource_path.h"

namespace quillet {

bool startup_trace_enabled() {
  const char* value = std::getenv("QLT_STARTUP_DEBUG");
  return value != nullptr && value[0] != '\0';
}

std::string format_trace_line(std::chrono::system_clock::time_point when,
                              const std::string& message) {
  return format_time_millis(when) + "  " + message + "\n";
}

void append_trace_line(const std::string& directory, const std::string& message) {
  if (!startup_trace_enabled())
    return;
  try {
    std::ofstream file(std::filesystem::u8path(directory) / "startup_debug.log",
                       std::ios::binary | std::ios::app);
    file << format_trace_line(std::chrono::system_clock::now(), message);
  } catch (...) {
    // The trace must never disturb start-up.
  }
}

void _dbg(const std::string& message) {
  append_trace_line(application_dir(), message);
}

}  // namespace quillet
