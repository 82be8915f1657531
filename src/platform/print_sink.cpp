#include "platform/print_sink.h"

#include <cstdio>
#include <mutex>

namespace quillet {

namespace {

// The print sink is the program's one piece of global mutable state.
struct SinkState {
  std::mutex mutex;
  PrintSink sink;
};

SinkState& state() {
  static SinkState instance;
  return instance;
}

}  // namespace

void print(const std::string& line) {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.sink) {
    s.sink(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

PrintSink set_print_sink(PrintSink sink) {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  PrintSink previous = std::move(s.sink);
  s.sink = std::move(sink);
  return previous;
}

}  // namespace quillet
