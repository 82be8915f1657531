#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/print_sink.h"

namespace quillet {

// Keeps the last lines printed while it lives, for the evidence of a
// failure. It sits in front of the print sink that was there and hands
// every line on to it, so the log view (or standard output) sees them all.
class LogTail {
 public:
  explicit LogTail(size_t kept = 200);
  ~LogTail();
  LogTail(const LogTail&) = delete;
  LogTail& operator=(const LogTail&) = delete;

  std::vector<std::string> lines() const;

 private:
  struct Lines {
    std::mutex mutex;
    std::deque<std::string> lines;
  };
  std::shared_ptr<Lines> lines_;
  PrintSink previous_;
};

}  // namespace quillet
