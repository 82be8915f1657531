#include "utils/local_time.h"

#include <cctype>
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

// Reads exactly `digits` decimal digits at `at`, advancing it.
bool read_number(const std::string& text, size_t& at, size_t digits, int& value) {
  if (at + digits > text.size())
    return false;
  value = 0;
  for (size_t i = 0; i < digits; ++i) {
    const char c = text[at + i];
    if (!std::isdigit(static_cast<unsigned char>(c)))
      return false;
    value = value * 10 + (c - '0');
  }
  at += digits;
  return true;
}

bool read_char(const std::string& text, size_t& at, char expected) {
  if (at >= text.size() || text[at] != expected)
    return false;
  ++at;
  return true;
}

int days_in_month(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

std::time_t local_seconds(std::tm local) {
  local.tm_isdst = -1;  // let the calendar decide summer time
  return std::mktime(&local);
}

// The clock counts in nanoseconds, so it spans only about 1678 to 2262;
// a whole second outside that range would overflow from_time_t.
bool fits_clock(std::time_t seconds) {
  using namespace std::chrono;
  const auto limit = duration_cast<std::chrono::seconds>(system_clock::duration::max()).count();
  return seconds > -limit && seconds < limit;
}

std::chrono::system_clock::time_point from_local(const std::tm& local) {
  return std::chrono::system_clock::from_time_t(local_seconds(local));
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

std::string format_local_iso(std::chrono::system_clock::time_point when) {
  const std::tm local = to_local(when);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &local);
  return buffer;
}

std::optional<std::chrono::system_clock::time_point> parse_local_iso(const std::string& text) {
  std::tm local{};
  int year, month, day, hour = 0, minute = 0, second = 0;
  size_t at = 0;
  if (!read_number(text, at, 4, year) || !read_char(text, at, '-') ||
      !read_number(text, at, 2, month) || !read_char(text, at, '-') ||
      !read_number(text, at, 2, day))
    return std::nullopt;
  if (at < text.size()) {
    if (text[at] != 'T' && text[at] != ' ')
      return std::nullopt;
    ++at;
    if (!read_number(text, at, 2, hour) || !read_char(text, at, ':') ||
        !read_number(text, at, 2, minute))
      return std::nullopt;
    const bool has_seconds = at < text.size();
    if (has_seconds && (!read_char(text, at, ':') || !read_number(text, at, 2, second)))
      return std::nullopt;
    if (has_seconds && at < text.size() && (text[at] == '.' || text[at] == ',')) {
      const size_t digits_from = ++at;
      while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
        ++at;
      if (at == digits_from)
        return std::nullopt;
    }
  }
  if (at != text.size() || year < 1 || month < 1 || month > 12 || day < 1 ||
      day > days_in_month(year, month) || hour > 23 || minute > 59 || second > 59)
    return std::nullopt;
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  const std::time_t seconds = local_seconds(local);
  if (!fits_clock(seconds))
    return std::nullopt;
  return std::chrono::system_clock::from_time_t(seconds);
}

std::chrono::system_clock::time_point latest_local_hour(std::chrono::system_clock::time_point when,
                                                        int hour) {
  std::tm local = to_local(when);
  if (local.tm_hour < hour)
    local.tm_mday -= 1;  // mktime carries it into the month before when needed
  local.tm_hour = hour;
  local.tm_min = 0;
  local.tm_sec = 0;
  return from_local(local);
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

namespace quillet {

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date; the day may run past
// its month, which simply counts on.
long long days_from_civil(int year, int month, int day) {
  year -= month <= 2;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long of_era = year - era * 400;
  const long long of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + 1;
  const long long day_of_era = of_era * 365 + of_era / 4 - of_era / 100 + (of_year - 1);
  return era * 146097 + day_of_era - 719468 + (day - 1);
}

}  // namespace

LocalDate local_date_of(std::chrono::system_clock::time_point when) {
  const std::tm local = to_local(when);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

LocalMinute local_minute(LocalDate date, int days, int minutes) {
  std::tm local{};
  local.tm_year = date.year - 1900;
  local.tm_mon = date.month - 1;
  local.tm_mday = date.day + days;
  local.tm_min = minutes;
  LocalMinute minute;
  local.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&local);  // normalises `local` too
  minute.at = std::chrono::system_clock::from_time_t(seconds);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M", &local);
  minute.label = buffer;
  const long long count = days_from_civil(date.year, date.month, date.day + days);
  minute.weekday = static_cast<int>(((count % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  return minute;
}

}  // namespace quillet
