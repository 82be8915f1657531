#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

namespace quillet::home {

// Carries a worker thread's results to the thread of the object that started
// it. The object detaches in its destructor, after which results are dropped,
// so a worker that outlives its service never touches freed memory.
class WorkerHandOver {
 public:
  explicit WorkerHandOver(QObject* target) : target_(target) {}

  // Queues `job` to run on the target's thread, unless the target is gone.
  void post(std::function<void()> job);
  void detach();

 private:
  std::mutex mutex_;
  QObject* target_;
};

// Runs `work` on a detached (daemon) thread.
void run_detached(std::function<void()> work);

// A service's link to its workers: made with the service, detached when it dies.
class WorkerLink {
 public:
  explicit WorkerLink(QObject* owner) : hand_over_(std::make_shared<WorkerHandOver>(owner)) {}
  ~WorkerLink() { hand_over_->detach(); }
  WorkerLink(const WorkerLink&) = delete;
  WorkerLink& operator=(const WorkerLink&) = delete;

  const std::shared_ptr<WorkerHandOver>& hand_over() const { return hand_over_; }

 private:
  std::shared_ptr<WorkerHandOver> hand_over_;
};

}  // namespace quillet::home
