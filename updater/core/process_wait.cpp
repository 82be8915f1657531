#include "core/process_wait.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#endif

namespace quillet::updater {

#ifdef _WIN32

bool wait_for_pid(std::int64_t pid, int timeout_ms) {
  if (pid == 0)
    return true;
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr)
    return true;  // already ended, or no such process
  DWORD outcome = WaitForSingleObject(process, static_cast<DWORD>(timeout_ms));
  CloseHandle(process);
  return outcome == WAIT_OBJECT_0;
}

#else

bool wait_for_pid(std::int64_t pid, int timeout_ms) {
  if (pid == 0)
    return true;
  // A pidfd becomes readable when the process terminates, whether or not its
  // parent has reaped it yet; probing with kill() would still see a zombie.
  int descriptor = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
  if (descriptor < 0)
    return errno == ESRCH || errno == EINVAL;  // no such process: nothing to wait for
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  bool ended = false;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd watch{descriptor, POLLIN, 0};
    int ready = poll(&watch, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
    if (ready > 0) {
      ended = true;
      break;
    }
    if (ready == 0 || errno != EINTR)
      break;
  }
  close(descriptor);
  return ended;
}

#endif

}  // namespace quillet::updater
