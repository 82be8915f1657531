#include "utils/crash_log.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <typeinfo>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#endif

#include "platform/print_sink.h"
#include "platform/stack_trace.h"
#include "utils/local_time.h"
#include "utils/resource_path.h"

namespace quillet {

namespace {

const std::string kRule(60, '=');

// The handler formats text, walks the stack and writes a file: far more than
// the kernel's minimum signal stack holds.
constexpr size_t kSignalStackBytes = 256 * 1024;

// Where "crash.log" goes: fixed when the handler is installed, so that a
// fatal signal does not have to work it out.
std::string& crash_directory() {
  static std::string directory;
  return directory;
}

void report_and_write_stderr(const std::string& type, const std::string& message,
                             const std::vector<std::string>& frames) {
  crash_handler(type, message, frames);
}

[[noreturn]] void on_terminate() {
  std::string type = "std::terminate";
  std::string message = "terminate called without an active exception";
  if (auto failure = std::current_exception())
    describe_exception(failure, type, message);
  report_and_write_stderr(type, message, current_stack(1));
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}

const char* signal_name(int signal_number) {
  switch (signal_number) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGFPE:
      return "SIGFPE";
    case SIGILL:
      return "SIGILL";
    case SIGABRT:
      return "SIGABRT";
#ifdef SIGBUS
    case SIGBUS:
      return "SIGBUS";
#endif
    default:
      return "signal";
  }
}

// A fatal signal leaves the process in an unknown state; the report is a
// best effort before the default action ends it.
void on_fatal_signal(int signal_number) {
  std::signal(signal_number, SIG_DFL);
  report_and_write_stderr(signal_name(signal_number),
                          "fatal signal " + std::to_string(signal_number), current_stack(1));
  std::raise(signal_number);
}

}  // namespace

std::string format_crash_report(const std::vector<std::string>& frames, const std::string& type,
                                const std::string& message) {
  std::string report = "Traceback (most recent call last):\n";
  for (const auto& frame : frames)
    report += "  " + frame + "\n";
  report += type + ": " + message + "\n";
  return report;
}

std::string format_crash_block(std::chrono::system_clock::time_point when,
                               const std::string& report) {
  return "\n" + kRule + "\n[" + format_date_time(when) + "] 程序崩溃\n" + kRule + "\n" + report +
         "\n";
}

void append_crash_block(const std::string& directory, const std::string& block) {
  try {
    std::ofstream file(std::filesystem::u8path(directory) / "crash.log",
                       std::ios::binary | std::ios::app);
    file << block;
  } catch (...) {
    // A lost crash block must not make a second failure.
  }
}

void crash_handler(const std::string& type, const std::string& message,
                   const std::vector<std::string>& frames) {
  try {
    const std::string report = format_crash_report(frames, type, message);
    const std::string& directory = crash_directory();
    append_crash_block(directory.empty() ? application_dir() : directory,
                       format_crash_block(std::chrono::system_clock::now(), report));
    print(report);
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stderr);
  } catch (...) {
  }
}

void describe_exception(std::exception_ptr failure, std::string& type, std::string& message) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    type = demangle(typeid(error).name());
    message = error.what();
  } catch (...) {
    type = "unknown exception";
    message = "";
  }
}

void report_uncaught_exception(std::exception_ptr failure) {
  std::string type, message;
  describe_exception(failure, type, message);
  // The throw site is gone; the stack at the point of report stands in for it.
  crash_handler(type, message, current_stack(1));
}

void install_crash_handler() {
  install_crash_handler(application_dir());
}

void install_crash_handler(const std::string& directory) {
  crash_directory() = directory;
  std::set_terminate(on_terminate);
#ifdef _WIN32
  for (int signal_number : {SIGSEGV, SIGFPE, SIGILL})
    std::signal(signal_number, on_fatal_signal);
#else
  // A stack overflow leaves no room on the thread's own stack to run the
  // handler: it runs on a stack of its own. The stack lives as long as the
  // process; it is made once, for the thread that installs the handler.
  static std::vector<char> signal_stack(kSignalStackBytes);
  stack_t alternate{};
  alternate.ss_sp = signal_stack.data();
  alternate.ss_size = signal_stack.size();
  alternate.ss_flags = 0;
  sigaltstack(&alternate, nullptr);
  struct sigaction action {};
  action.sa_handler = on_fatal_signal;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
    sigaction(signal_number, &action, nullptr);
#endif
}

}  // namespace quillet
