#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "home/background_service.h"
#include "home/home_context.h"
#include "home/home_records.h"

namespace quillet::home {

// Loads the built-in feed, then the remote feed, then the official video
// banners, on a worker thread; every result arrives on the thread that made
// the service. `offline` keeps it off the network.
class HomeFeedService : public BackgroundService {
  Q_OBJECT

 public:
  explicit HomeFeedService(QObject* parent = nullptr, bool offline = false,
                           HomeContext context = HomeContext::system());

  // Starts one load unless one runs.
  void refresh();

 signals:
  void feed_ready(const nlohmann::json& feed);
  void banners_ready(const nlohmann::json& banners);
};

}  // namespace quillet::home
