#include "watchdog/log_tail.h"

#include <cstdio>

namespace quillet {

LogTail::LogTail(size_t kept) : lines_(std::make_shared<Lines>()) {
  // The sink runs under the print lock: it must not print itself.
  auto previous = std::make_shared<PrintSink>();
  *previous = set_print_sink([lines = lines_, kept, previous](const std::string& line) {
    {
      std::lock_guard<std::mutex> lock(lines->mutex);
      lines->lines.push_back(line);
      if (lines->lines.size() > kept)
        lines->lines.pop_front();
    }
    if (*previous) {
      (*previous)(line);
    } else {
      std::fwrite(line.data(), 1, line.size(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    }
  });
  previous_ = *previous;
}

LogTail::~LogTail() {
  set_print_sink(std::move(previous_));
}

std::vector<std::string> LogTail::lines() const {
  std::lock_guard<std::mutex> lock(lines_->mutex);
  return {lines_->lines.begin(), lines_->lines.end()};
}

}  // namespace quillet
