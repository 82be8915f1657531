// The POSIX runner. A fork of this process would copy its page tables and
// write-protect every page it owns, so that the next write to each of the
// recognizer's kept buffers faults again after every capture; posix_spawn
// starts the child without that copy (glibc uses a vfork-style clone).
#ifndef _WIN32

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/clock.h"
#include "platform/process_runner.h"

extern char** environ;

namespace quillet {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

struct Pipe {
  Descriptor read_end;
  Descriptor write_end;
  bool open() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
      return false;
    read_end.reset(fds[0]);
    write_end.reset(fds[1]);
    return true;
  }
};

// A descriptor that becomes readable when the child ends (Linux 5.3 and
// later); -1 where the system has none, and the wait then polls.
int open_exit_descriptor(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// The child's own standard streams and signal state, and a process group of
// its own so that one kill reaches everything it starts.
class SpawnSetup {
 public:
  SpawnSetup(int out_fd, int err_fd) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions_, out_fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions_, err_fd, STDERR_FILENO);
    posix_spawnattr_init(&attributes_);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int signal_number : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD})
      sigaddset(&defaults, signal_number);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawnattr_setpgroup(&attributes_, 0);
    posix_spawnattr_setflags(
        &attributes_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  int spawn(const std::vector<std::string>& argv, pid_t& pid) {
    std::vector<char*> arguments;
    for (const auto& arg : argv)
      arguments.push_back(const_cast<char*>(arg.c_str()));
    arguments.push_back(nullptr);
    return posix_spawnp(&pid, arguments[0], &actions_, &attributes_, arguments.data(), environ);
  }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// One output stream of the child, read into its result text up to the cap.
struct Stream {
  int fd;
  std::string* bytes;
  bool open = true;
};

enum class ReadOutcome { kMore, kEnd, kOverflow };

// Reads what is available now. With `drain` it keeps reading until nothing
// is left (the descriptor must then be non-blocking).
ReadOutcome read_available(Stream& stream, size_t cap, bool drain) {
  constexpr size_t kChunk = 64 * 1024;
  do {
    const size_t kept = stream.bytes->size();
    if (kept >= cap + 1)
      return ReadOutcome::kOverflow;
    // Read at most one byte past the cap: that byte is the proof of overflow.
    const size_t room = std::min(kChunk, cap + 1 - kept);
    stream.bytes->resize(kept + room);
    const ssize_t got = ::read(stream.fd, &(*stream.bytes)[kept], room);
    stream.bytes->resize(kept + (got > 0 ? static_cast<size_t>(got) : 0));
    if (got == 0) {
      stream.open = false;
      return ReadOutcome::kEnd;
    }
    if (got < 0) {
      if (errno == EINTR)
        continue;
      if (errno == EAGAIN)
        return ReadOutcome::kMore;
      stream.open = false;
      return ReadOutcome::kEnd;
    }
    if (stream.bytes->size() > cap) {
      stream.bytes->resize(cap);
      return ReadOutcome::kOverflow;
    }
  } while (drain);
  return ReadOutcome::kMore;
}

// Everything written before the child ended is already in the pipes; a
// grandchild that keeps a pipe open must not hold the call.
bool drain_after_exit(Stream* streams, size_t cap) {
  for (int i = 0; i < 2; ++i) {
    if (!streams[i].open)
      continue;
    ::fcntl(streams[i].fd, F_SETFL, ::fcntl(streams[i].fd, F_GETFL) | O_NONBLOCK);
    if (read_available(streams[i], cap, true) == ReadOutcome::kOverflow)
      return false;
  }
  return true;
}

bool child_has_ended(pid_t pid, int& status) {
  pid_t reaped;
  do {
    reaped = ::waitpid(pid, &status, WNOHANG);
  } while (reaped < 0 && errno == EINTR);
  if (reaped < 0 && errno == ECHILD) {
    status = -1;  // reaped elsewhere: the exit code is lost, count it as abnormal
    return true;
  }
  return reaped == pid;
}

void kill_group_and_reap(pid_t pid, int& status) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);  // in case the group could not be made
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

enum class WaitOutcome { kExited, kTimedOut, kOverflowed };

// Reads both streams until the child ends, the bound passes or a stream
// overflows. `status` holds the wait status once the child has been reaped.
WaitOutcome collect(pid_t pid, Stream* streams, size_t cap, SteadyClock::time_point deadline,
                    int& status) {
  Descriptor exited(open_exit_descriptor(pid));
  for (;;) {
    if (child_has_ended(pid, status))
      return drain_after_exit(streams, cap) ? WaitOutcome::kExited : WaitOutcome::kOverflowed;
    const auto now = SteadyClock::now();
    if (now >= deadline)
      return WaitOutcome::kTimedOut;
    auto wait_ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    pollfd watched[3];
    int count = 0;
    for (int i = 0; i < 2; ++i) {
      if (streams[i].open)
        watched[count++] = {streams[i].fd, POLLIN, 0};
    }
    if (exited.get() >= 0) {
      watched[count++] = {exited.get(), POLLIN, 0};
    } else {
      wait_ms = std::min<decltype(wait_ms)>(wait_ms, 10);  // no exit descriptor: look often
    }
    const int ready =
        ::poll(watched, count, static_cast<int>(std::max<decltype(wait_ms)>(wait_ms, 1)));
    if (ready < 0 && errno != EINTR)
      return WaitOutcome::kTimedOut;
    for (int i = 0, w = 0; i < 2; ++i) {
      if (!streams[i].open)
        continue;
      const short events = watched[w++].revents;
      if ((events & (POLLIN | POLLHUP | POLLERR)) &&
          read_available(streams[i], cap, false) == ReadOutcome::kOverflow) {
        return WaitOutcome::kOverflowed;
      }
    }
  }
}

}  // namespace

ProcessResult SystemProcessRunner::run(const std::vector<std::string>& argv,
                                       double timeout_seconds) {
  ProcessResult result;
  if (argv.empty() || argv.front().empty()) {
    result.error = "没有可执行的程序";
    return result;
  }
  Pipe out, err;
  if (!out.open() || !err.open()) {
    result.error = "无法启动 " + argv.front() + ": " + std::strerror(errno);
    return result;
  }
  pid_t pid = -1;
  {
    SpawnSetup setup(out.write_end.get(), err.write_end.get());
    if (const int failure = setup.spawn(argv, pid); failure != 0) {
      result.error = "无法启动 " + argv.front() + ": " + std::strerror(failure);
      return result;
    }
  }
  result.started = true;
  result.out = take_output_buffer();
  // Only the child may hold the write ends, or the pipes never reach their end.
  out.write_end.reset();
  err.write_end.reset();

  const auto deadline =
      SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                               wait_duration(timeout_seconds > 0 ? timeout_seconds : 0.001));
  Stream streams[2] = {{out.read_end.get(), &result.out}, {err.read_end.get(), &result.err}};
  int status = 0;
  switch (collect(pid, streams, output_cap_, deadline, status)) {
    case WaitOutcome::kTimedOut:
      kill_group_and_reap(pid, status);
      drain_after_exit(streams, output_cap_);
      result.timed_out = true;
      result.error = timeout_message(argv, timeout_seconds);
      return result;
    case WaitOutcome::kOverflowed:
      // The child may have ended already; its group may still hold writers.
      ::kill(-pid, SIGKILL);
      if (!child_has_ended(pid, status))
        kill_group_and_reap(pid, status);
      result.overflowed = true;
      result.error = overflow_message(argv, output_cap_);
      return result;
    case WaitOutcome::kExited:
      break;
  }
  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else {
    result.exit_code = -1;
    result.error = argv.front() + " 异常退出";
  }
  return result;
}

}  // namespace quillet

#endif  // !_WIN32
