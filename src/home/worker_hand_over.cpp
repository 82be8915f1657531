#include "home/worker_hand_over.h"

#include <QMetaObject>

#include <thread>

namespace quillet::home {

void WorkerHandOver::post(std::function<void()> job) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (target_ != nullptr)
    QMetaObject::invokeMethod(target_, std::move(job), Qt::QueuedConnection);
}

void WorkerHandOver::detach() {
  std::lock_guard<std::mutex> lock(mutex_);
  target_ = nullptr;
}

void run_detached(std::function<void()> work) {
  std::thread(std::move(work)).detach();
}

}  // namespace quillet::home
