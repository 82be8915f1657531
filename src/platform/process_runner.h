#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quillet {

// The outcome of one child process. `started` is false when the program could
// not be run at all; `timed_out` is true when the call ran past its bound and
// was killed; `overflowed` is true when the child wrote more than the runner
// keeps and was killed. Output is kept as the raw bytes the child wrote.
struct ProcessResult {
  bool started = false;
  bool timed_out = false;
  bool overflowed = false;
  int exit_code = -1;
  std::string out;
  std::string err;
  std::string error;  // why the call failed to start or was cut, empty otherwise

  // True when the child ran to its end and exited with 0.
  bool ok() const { return finished() && exit_code == 0; }
  // True when the child ran to its end, whatever its exit code.
  bool finished() const { return started && !timed_out && !overflowed; }

  // A child that ran to its end with this exit code and output.
  static ProcessResult exited(int code, std::string out = {}, std::string err = {}) {
    ProcessResult result;
    result.started = true;
    result.exit_code = code;
    result.out = std::move(out);
    result.err = std::move(err);
    return result;
  }
};

// Runs one argument vector as a child process: never through a shell, with
// standard output and error captured, standard input closed, and no console
// window on Windows. Every call is bounded by `timeout_seconds`.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  virtual ProcessResult run(const std::vector<std::string>& argv, double timeout_seconds) = 0;
};

// The most a real child may write to each of its standard output and standard
// error. A screen capture is a few megabytes; a child past this is killed and
// its call fails instead of growing the program without bound.
inline constexpr size_t kProcessOutputCap = size_t(64) << 20;  // 64 MiB

// The runner that starts real processes. On POSIX systems the child is
// started with posix_spawn (no copy of this process's memory is made) in a
// process group of its own, on Windows with CreateProcessW in a job object of
// its own and no console window; either way a time-out or an overflow ends
// it and everything it started.
class SystemProcessRunner : public ProcessRunner {
 public:
  explicit SystemProcessRunner(size_t output_cap = kProcessOutputCap) : output_cap_(output_cap) {}
  ProcessResult run(const std::vector<std::string>& argv, double timeout_seconds) override;

 private:
  size_t output_cap_;
};

// Hands a child's output buffer back once the caller is done with it (a
// capture's PNG, decoded): the real runner's next call on this thread reads
// into it, so a poll does not grow and fault in a new buffer of megabytes.
void recycle_output_buffer(std::string buffer);
// The buffer the next call on this thread reads standard output into: the
// last one handed back, emptied, or a new one.
std::string take_output_buffer();

// The failure lines the real runners give, shared by both platforms.
std::string timeout_message(const std::vector<std::string>& argv, double timeout_seconds);
std::string overflow_message(const std::vector<std::string>& argv, size_t output_cap);

// Decodes a child's text output the way text-mode calls do: the system's
// locale encoding (the ANSI code page on Windows) to UTF-8, CR LF to LF.
// (Through Qt: process_text.cpp, outside the system-facing units.)
std::string decode_process_text(const std::string& bytes);

// The argument vector as one readable line, for messages.
std::string join_command(const std::vector<std::string>& argv);

}  // namespace quillet
