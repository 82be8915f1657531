#include "platform/interrupt_watcher.h"

#include <atomic>
#include <cstdlib>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#include <mutex>
#else
#include <pthread.h>
#include <signal.h>
#endif

namespace quillet {

struct InterruptWatcher::State {
  std::function<void()> on_interrupt;
  std::atomic<bool> interrupted{false};
  std::atomic<bool> closing{false};
  void fire() {
    if (interrupted.exchange(true))
      std::_Exit(130);
    on_interrupt();
  }
#ifndef _WIN32
  std::thread waiter;
  sigset_t previous_mask;
#endif
};

#ifdef _WIN32

namespace {
// The console control handler has no context argument; one watcher at a time.
std::mutex g_mutex;
InterruptWatcher::State* g_active = nullptr;

BOOL WINAPI on_console_event(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT)
    return FALSE;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_active)
    g_active->fire();
  return TRUE;
}
}  // namespace

InterruptWatcher::InterruptWatcher(std::function<void()> on_interrupt) : state_(new State) {
  state_->on_interrupt = std::move(on_interrupt);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_active = state_.get();
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

InterruptWatcher::~InterruptWatcher() {
  std::lock_guard<std::mutex> lock(g_mutex);
  SetConsoleCtrlHandler(on_console_event, FALSE);
  g_active = nullptr;
}

#else

InterruptWatcher::InterruptWatcher(std::function<void()> on_interrupt) : state_(new State) {
  state_->on_interrupt = std::move(on_interrupt);
  sigset_t waited;
  sigemptyset(&waited);
  sigaddset(&waited, SIGINT);
  sigaddset(&waited, SIGTERM);
  sigaddset(&waited, SIGUSR2);  // wakes the waiter when the watcher closes
  pthread_sigmask(SIG_BLOCK, &waited, &state_->previous_mask);
  State* state = state_.get();
  state_->waiter = std::thread([state, waited] {
    for (;;) {
      int signal_number = 0;
      if (sigwait(&waited, &signal_number) != 0)
        continue;
      if (state->closing)
        return;
      if (signal_number != SIGUSR2)
        state->fire();
    }
  });
}

InterruptWatcher::~InterruptWatcher() {
  state_->closing = true;
  pthread_kill(state_->waiter.native_handle(), SIGUSR2);
  state_->waiter.join();
  pthread_sigmask(SIG_SETMASK, &state_->previous_mask, nullptr);
}

#endif

bool InterruptWatcher::interrupted() const {
  return state_->interrupted;
}

}  // namespace quillet
