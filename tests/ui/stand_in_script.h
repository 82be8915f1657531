#pragma once

#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace quillet::ui {

// A script of the given kind that keeps how it was built and runs until
// stopped, or throws at once when told to.
template <typename Base>
class StandIn : public Base {
 public:
  using Base::Base;
  void start() override {
    std::unique_lock<std::mutex> lock(mutex);
    started = true;
    changed.notify_all();
    if (throws)
      throw std::runtime_error("请将游戏分辨率设置为1280×720");
    changed.wait(lock, [this] { return stopped; });
    ended = true;
    changed.notify_all();
  }
  void stop() override {
    std::lock_guard<std::mutex> lock(mutex);
    stopped = true;
    changed.notify_all();
  }
  void wait_started() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return started; });
  }
  void wait_ended() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return ended; });
  }
  bool was_stopped() {
    std::lock_guard<std::mutex> lock(mutex);
    return stopped;
  }

  std::mutex mutex;
  std::condition_variable changed;
  bool started = false, stopped = false, ended = false;
  inline static bool throws = false;
};

}  // namespace quillet::ui
