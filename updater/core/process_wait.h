#pragma once

#include <cstdint>

namespace quillet::updater {

// The longest wait for the main program to end.
constexpr int kDefaultWaitMilliseconds = 90000;

// Waits until the process `pid` has ended. True when it has ended (a zombie
// that is not yet reaped counts as ended), when `pid` is 0, or when no such
// process exists; false when it is still running after `timeout_ms`, or when
// its end cannot be observed.
bool wait_for_pid(std::int64_t pid, int timeout_ms = kDefaultWaitMilliseconds);

}  // namespace quillet::updater
