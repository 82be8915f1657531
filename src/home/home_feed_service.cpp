#include "home/home_feed_service.h"

#include "home/home_feed_load.h"

namespace quillet::home {

HomeFeedService::HomeFeedService(QObject* parent, bool offline, HomeContext context)
    : QObject(parent), offline_(offline), context_(std::move(context)), link_(this) {}

void HomeFeedService::refresh() {
  if (running_)
    return;
  running_ = true;
  auto hand_over = link_.hand_over();
  run_detached([this, hand_over, context = context_, offline = offline_] {
    FeedLoadSink sink;
    sink.feed_ready = [&](const nlohmann::json& feed) {
      hand_over->post([this, feed] { emit feed_ready(feed); });
    };
    sink.banners_ready = [&](const nlohmann::json& banners) {
      hand_over->post([this, banners] { emit banners_ready(banners); });
    };
    sink.error = [&](const std::string& message) {
      hand_over->post([this, message] { emit error(QString::fromStdString(message)); });
    };
    load_home_feed(context, offline, sink);
    hand_over->post([this] { running_ = false; });
  });
}

}  // namespace quillet::home
