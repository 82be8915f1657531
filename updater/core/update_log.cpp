#include "core/update_log.h"

#include <cstdio>
#include <fstream>
#include <system_error>

namespace quillet::updater {

std::string log_line(const std::tm& t, const std::string& message) {
  char stamp[80];
  std::snprintf(stamp, sizeof(stamp), "%04d-%02d-%02d %02d:%02d:%02d ", t.tm_year + 1900,
                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return stamp + message;
}

void append_log(const std::filesystem::path& root, const std::tm& local_time,
                const std::string& message) {
  std::error_code ignored;
  std::filesystem::create_directories(root, ignored);
  std::ofstream out(root / "updater.log", std::ios::binary | std::ios::app);
  out << log_line(local_time, message) << '\n';
}

}  // namespace quillet::updater
