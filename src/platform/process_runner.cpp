#include "platform/process_runner.h"

#include <charconv>

#include "platform/thread_cache.h"

namespace quillet {

namespace {

// What recycle_output_buffer keeps at most: a screen capture or two.
constexpr size_t kKeptOutputCapacity = size_t(32) << 20;

std::string& spare_output_buffer() {
  return thread_cache<struct SpareOutput, std::string>();
}

}  // namespace

void recycle_output_buffer(std::string buffer) {
  std::string& spare = spare_output_buffer();
  if (buffer.capacity() > spare.capacity() && buffer.capacity() <= kKeptOutputCapacity)
    spare = std::move(buffer);
}

std::string take_output_buffer() {
  std::string buffer;
  buffer.swap(spare_output_buffer());
  buffer.clear();
  return buffer;
}

std::string timeout_message(const std::vector<std::string>& argv, double timeout_seconds) {
  // Six significant digits, shortest form, whatever the locale: "0.2", "1e+300".
  char seconds[32];
  const auto end = std::to_chars(seconds, seconds + sizeof seconds, timeout_seconds,
                                 std::chars_format::general, 6)
                       .ptr;
  return "命令超时，" + std::string(seconds, end) + " 秒后已终止: " + join_command(argv);
}

std::string overflow_message(const std::vector<std::string>& argv, size_t output_cap) {
  return "命令输出超过 " + std::to_string(output_cap >> 20) +
         " MiB 上限，已终止: " + join_command(argv);
}

std::string join_command(const std::vector<std::string>& argv) {
  std::string line;
  for (const auto& arg : argv) {
    if (!line.empty())
      line += ' ';
    line += arg;
  }
  return line;
}

}  // namespace quillet
