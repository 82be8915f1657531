#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/print_sink.h"

namespace quillet::fuzz {

// The input as text, as a reader of a file or of a child's output gets it.
inline std::string text_of(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Lines the code prints are not wanted: thousands of runs a second.
inline void silence_printing() {
  static const bool silenced = [] {
    set_print_sink([](const std::string&) {});
    return true;
  }();
  (void)silenced;
}

// A broken invariant: libFuzzer keeps the input that led here.
[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace quillet::fuzz
