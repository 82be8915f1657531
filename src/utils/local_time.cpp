#include "utils/local_time.h"

#include <cstdio>
#include <ctime>

namespace quillet {

namespace {

std::tm to_local(std::chrono::system_clock::time_point when) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  // to_time_t may round; keep the whole second at or before `when`.
  if (std::chrono::system_clock::from_time_t(seconds) > when)
    --seconds;
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  return local;
}

}  // namespace

std::string format_time_millis(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  std::tm local = to_local(when);
  auto since_epoch = duration_cast<microseconds>(when.time_since_epoch()).count();
  long long micros = since_epoch % 1000000;
  if (micros < 0)
    micros += 1000000;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%03lld", local.tm_hour, local.tm_min,
                local.tm_sec, micros / 1000);
  return buffer;
}

std::string format_date_time(std::chrono::system_clock::time_point when) {
  std::tm local = to_local(when);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
  return buffer;
}

std::string format_file_stamp(std::chrono::system_clock::time_point when) {
  std::tm local = to_local(when);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
  return buffer;
}

}  // namespace quillet

namespace quillet {

std::string format_date(std::chrono::system_clock::time_point when) {
  std::tm local = to_local(when);
  char buffer[16];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local);
  return buffer;
}

}  // namespace quillet
