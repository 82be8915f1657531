#pragma once

#include <functional>
#include <memory>

namespace quillet {

// Calls `on_interrupt` from a helper thread when the user presses Ctrl-C (or
// the process is asked to terminate) while the watcher lives. A second
// interrupt ends the process at once. On POSIX, create it before starting
// other threads: they inherit the blocked signals that it waits for.
class InterruptWatcher {
 public:
  explicit InterruptWatcher(std::function<void()> on_interrupt);
  ~InterruptWatcher();
  InterruptWatcher(const InterruptWatcher&) = delete;
  InterruptWatcher& operator=(const InterruptWatcher&) = delete;

  bool interrupted() const;

  // Opaque; named here so that the Windows console handler, which gets no
  // context argument, can reach the active watcher's state.
  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace quillet
