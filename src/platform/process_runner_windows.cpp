// The Windows runner. The child starts suspended inside a job object of its
// own, so that a time-out ends it and every process it started; it inherits
// only its three standard handles and gets no console window. Anonymous
// pipes cannot be waited on, so both are read in turns with PeekNamedPipe
// while the child runs: neither can fill up and stall it.
#ifdef _WIN32

#include <windows.h>

#include <algorithm>
#include <chrono>

#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/process_runner.h"
#include "platform/windows_text.h"

namespace quillet {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Closes a handle when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      reset(other.handle_);
      other.handle_ = nullptr;
    }
    return *this;
  }
  HANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ && handle_ != INVALID_HANDLE_VALUE; }
  void reset(HANDLE handle = nullptr) {
    if (*this)
      CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_;
};

// A pipe whose write end alone is inheritable; large enough that a screen
// capture rarely waits for the next turn of reading.
bool open_pipe(Handle& read_end, Handle& write_end) {
  HANDLE reader = nullptr, writer = nullptr;
  if (!CreatePipe(&reader, &writer, nullptr, 1 << 20))
    return false;
  read_end.reset(reader);
  write_end.reset(writer);
  return SetHandleInformation(writer, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) != 0;
}

Handle open_null_input() {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return Handle(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A job that a time-out ends as a whole. Children that ask to leave it (a
// server meant to outlive the call) may.
Handle make_job() {
  Handle job(CreateJobObjectW(nullptr, nullptr));
  if (!job)
    return job;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_BREAKAWAY_OK;
  SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
  return job;
}

struct Child {
  Handle process;
  Handle job;
};

// Starts `argv` with the three handles as its standard streams; on failure
// the error text, else empty.
std::string start_child(const std::vector<std::string>& argv, HANDLE input, HANDLE output,
                        HANDLE error, Child& child) {
  HANDLE inherited[3] = {input, output, error};
  SIZE_T list_size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  std::string list_bytes(list_size, '\0');
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_bytes.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &list_size))
    return last_error_text();
  // Only these three: a pipe of another call on another thread, inherited
  // here, would keep that call's pipe open past its child's end.
  UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                            sizeof inherited, nullptr, nullptr);

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.StartupInfo.wShowWindow = SW_HIDE;
  startup.StartupInfo.hStdInput = input;
  startup.StartupInfo.hStdOutput = output;
  startup.StartupInfo.hStdError = error;
  startup.lpAttributeList = attributes;

  std::wstring command_line = widen(windows_command_line(argv));
  PROCESS_INFORMATION started{};
  const DWORD flags = CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT |
                      EXTENDED_STARTUPINFO_PRESENT;
  const BOOL ok = CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, flags,
                                 nullptr, nullptr, &startup.StartupInfo, &started);
  const std::string failure = ok ? std::string() : last_error_text();
  DeleteProcThreadAttributeList(attributes);
  if (!ok)
    return failure.empty() ? "error" : failure;
  child.process.reset(started.hProcess);
  Handle thread(started.hThread);
  // Outside a job (one that forbids nesting holds us) only the child itself
  // can be ended.
  child.job = make_job();
  if (child.job && !AssignProcessToJobObject(child.job.get(), started.hProcess))
    child.job.reset();
  ResumeThread(thread.get());
  return {};
}

struct Stream {
  HANDLE pipe;
  std::string* bytes;
  bool open = true;
};

enum class ReadOutcome { kNothing, kRead, kOverflow };

// Reads what the pipe holds now, at most one byte past the cap: that byte is
// the proof of overflow.
ReadOutcome read_available(Stream& stream, size_t cap) {
  if (!stream.open)
    return ReadOutcome::kNothing;
  ReadOutcome outcome = ReadOutcome::kNothing;
  for (;;) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(stream.pipe, nullptr, 0, nullptr, &waiting, nullptr)) {
      stream.open = false;  // every writer is gone
      return outcome;
    }
    if (waiting == 0)
      return outcome;
    const size_t kept = stream.bytes->size();
    const size_t room = std::min<size_t>(waiting, cap + 1 - kept);
    stream.bytes->resize(kept + room);
    DWORD got = 0;
    const BOOL read =
        ReadFile(stream.pipe, &(*stream.bytes)[kept], static_cast<DWORD>(room), &got, nullptr);
    stream.bytes->resize(kept + got);
    if (!read) {
      stream.open = false;
      return outcome;
    }
    outcome = ReadOutcome::kRead;
    if (stream.bytes->size() > cap) {
      stream.bytes->resize(cap);
      return ReadOutcome::kOverflow;
    }
  }
}

enum class WaitOutcome { kExited, kTimedOut, kOverflowed };

WaitOutcome collect(HANDLE process, Stream* streams, size_t cap, SteadyClock::time_point deadline) {
  // The pause between looks at the pipes: short while output flows, longer
  // (up to 16 ms) while the child is quiet. A 1 MiB pipe fills in far less
  // time than a capture takes to make, so the child never waits long.
  long long pause_ms = 1;
  for (;;) {
    bool read_any = false;
    for (int i = 0; i < 2; ++i) {
      const ReadOutcome outcome = read_available(streams[i], cap);
      if (outcome == ReadOutcome::kOverflow)
        return WaitOutcome::kOverflowed;
      read_any = read_any || outcome == ReadOutcome::kRead;
    }
    if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) {
      // Everything written before the end is in the pipes already; a
      // grandchild that keeps them open must not hold the call.
      for (int i = 0; i < 2; ++i)
        if (read_available(streams[i], cap) == ReadOutcome::kOverflow)
          return WaitOutcome::kOverflowed;
      return WaitOutcome::kExited;
    }
    const auto now = SteadyClock::now();
    if (now >= deadline)
      return WaitOutcome::kTimedOut;
    if (read_any) {
      pause_ms = 1;
      continue;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    WaitForSingleObject(process,
                        static_cast<DWORD>(std::clamp<long long>(left.count(), 1, pause_ms)));
    pause_ms = std::min<long long>(pause_ms * 2, 16);
  }
}

void end_child(Child& child) {
  if (child.job)
    TerminateJobObject(child.job.get(), 1);
  TerminateProcess(child.process.get(), 1);
  WaitForSingleObject(child.process.get(), 5000);
}

}  // namespace

ProcessResult SystemProcessRunner::run(const std::vector<std::string>& argv,
                                       double timeout_seconds) {
  ProcessResult result;
  if (argv.empty() || argv.front().empty()) {
    result.error = "没有可执行的程序";
    return result;
  }
  Handle out_read, out_write, err_read, err_write;
  Handle input = open_null_input();
  if (!open_pipe(out_read, out_write) || !open_pipe(err_read, err_write) || !input) {
    result.error = "无法启动 " + argv.front() + ": " + last_error_text();
    return result;
  }
  Child child;
  if (const std::string failure =
          start_child(argv, input.get(), out_write.get(), err_write.get(), child);
      !failure.empty()) {
    result.error = "无法启动 " + argv.front() + ": " + failure;
    return result;
  }
  result.started = true;
  result.out = take_output_buffer();
  // Only the child may hold the write ends, or the pipes never reach their end.
  out_write.reset();
  err_write.reset();
  input.reset();

  const auto deadline =
      SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                               wait_duration(timeout_seconds > 0 ? timeout_seconds : 0.001));
  Stream streams[2] = {{out_read.get(), &result.out}, {err_read.get(), &result.err}};
  switch (collect(child.process.get(), streams, output_cap_, deadline)) {
    case WaitOutcome::kTimedOut:
      end_child(child);
      for (Stream& stream : streams)
        read_available(stream, output_cap_);
      result.timed_out = true;
      result.error = timeout_message(argv, timeout_seconds);
      return result;
    case WaitOutcome::kOverflowed:
      end_child(child);
      result.overflowed = true;
      result.error = overflow_message(argv, output_cap_);
      return result;
    case WaitOutcome::kExited:
      break;
  }
  DWORD code = 0;
  GetExitCodeProcess(child.process.get(), &code);
  // An exception code (0xC0000005, an access violation) is the way a crash
  // ends a process here: abnormal, as a death by signal is elsewhere.
  if ((code & 0xF0000000u) == 0xC0000000u) {
    result.exit_code = -1;
    result.error = argv.front() + " 异常退出";
  } else {
    result.exit_code = static_cast<int>(code);
  }
  return result;
}

}  // namespace quillet

#endif  // _WIN32
