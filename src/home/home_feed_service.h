#pragma once

#include <QObject>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "home/home_context.h"
#include "home/home_records.h"
#include "home/worker_hand_over.h"

namespace quillet::home {

// Loads the built-in feed, then the remote feed, then the official video
// banners, on a worker thread; every result arrives on the thread that made
// the service. `offline` keeps it off the network.
class HomeFeedService : public QObject {
  Q_OBJECT

 public:
  explicit HomeFeedService(QObject* parent = nullptr, bool offline = false,
                           HomeContext context = HomeContext::system());

  // Starts one load unless one runs.
  void refresh();
  bool is_running() const { return running_; }

 signals:
  void feed_ready(const nlohmann::json& feed);
  void banners_ready(const nlohmann::json& banners);
  void error(const QString& message);

 private:
  const bool offline_;
  const HomeContext context_;
  bool running_ = false;
  WorkerLink link_;
};

}  // namespace quillet::home
