#pragma once

#include <memory>
#include <thread>

#include "scripts/common/script_host.h"

namespace quillet::ui {

// The script runs on a thread of its own, which keeps it alive until it ends;
// an error that leaves start() ends that thread only.
template <typename Script>
void start_worker(const std::shared_ptr<Script>& script) {
  std::thread([script] { run_script_body([&] { script->start(); }); }).detach();
}

}  // namespace quillet::ui
