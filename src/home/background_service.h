#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "home/home_context.h"
#include "home/worker_hand_over.h"

namespace quillet::home {

// What the home services share: one daemon worker at a time, whose results
// are handed over to the thread that made the service (the user-interface
// thread), an `offline` switch that keeps every request off the network, and
// the error signal whose messages go to the user's log.
class BackgroundService : public QObject {
  Q_OBJECT

 public:
  bool is_running() const { return running_; }

 signals:
  void error(const QString& message);

 protected:
  BackgroundService(QObject* parent, bool offline, HomeContext context);

  // Queues a job on the service's thread; dropped when the service is gone.
  using Post = std::function<void(std::function<void()> job)>;
  // Runs on the worker; what it gives back runs on the service's thread once
  // the running flag is cleared.
  using Work = std::function<std::function<void()>(const Post& post)>;

  // Starts `work` unless a worker runs; false when one did.
  bool start_worker(Work work);

  const bool offline_;
  const HomeContext context_;

 private:
  bool running_ = false;
  WorkerLink link_;
};

}  // namespace quillet::home
