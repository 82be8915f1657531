#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/print_sink.h"

namespace quillet::testing {

// Collects every printed line while it lives.
class PrintCapture {
 public:
  PrintCapture() {
    previous_ = set_print_sink([this](const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(line);
    });
  }
  ~PrintCapture() { set_print_sink(std::move(previous_)); }
  PrintCapture(const PrintCapture&) = delete;
  PrintCapture& operator=(const PrintCapture&) = delete;

  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  bool contains(const std::string& line) {
    auto all = lines();
    return std::find(all.begin(), all.end(), line) != all.end();
  }
  // Number of lines that begin with `prefix`.
  size_t count_prefix(const std::string& prefix) {
    auto all = lines();
    return static_cast<size_t>(std::count_if(
        all.begin(), all.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
  PrintSink previous_;
};

}  // namespace quillet::testing
