#include "platform/stack_trace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#include <cstdio>
#else
#include <cxxabi.h>
#include <execinfo.h>
#endif

namespace quillet {

namespace {

#ifndef _WIN32
// backtrace_symbols gives "binary(mangled+0x12) [0xaddr]"; show the readable name.
std::string demangle_frame(const char* symbol) {
  std::string text(symbol);
  auto open = text.find('(');
  auto plus = text.find('+', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || plus == std::string::npos || plus <= open + 1)
    return text;
  std::string mangled = text.substr(open + 1, plus - open - 1);
  int status = 0;
  char* readable = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
  if (status != 0 || readable == nullptr)
    return text;
  std::string result = text.substr(0, open + 1) + readable + text.substr(plus);
  std::free(readable);
  return result;
}
#endif

}  // namespace

std::string demangle(const char* name) {
#ifdef _WIN32
  return name;
#else
  int status = 0;
  char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  if (status != 0 || readable == nullptr)
    return name;
  std::string result(readable);
  std::free(readable);
  return result;
#endif
}

std::vector<std::string> current_stack(int skip) {
  std::vector<std::string> frames;
#ifdef _WIN32
  void* addresses[64];
  USHORT count = CaptureStackBackTrace(static_cast<DWORD>(skip + 1), 64, addresses, nullptr);
  for (USHORT i = 0; i < count; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "%p", addresses[i]);
    frames.emplace_back(line);
  }
#else
  void* addresses[64];
  int count = backtrace(addresses, 64);
  char** symbols = backtrace_symbols(addresses, count);
  for (int i = skip + 1; i < count; ++i) {
    frames.push_back(symbols ? demangle_frame(symbols[i]) : std::string("?"));
  }
  std::free(symbols);
#endif
  std::reverse(frames.begin(), frames.end());
  return frames;
}

void write_traceback(const std::exception& error) {
  std::string report = "Traceback (most recent call last):\n";
  for (const auto& frame : current_stack(1))
    report += "  " + frame + "\n";
  report += std::string(error.what()) + "\n";
  std::fwrite(report.data(), 1, report.size(), stderr);
  std::fflush(stderr);
}

}  // namespace quillet
