#include "home/home_feed_service.h"

#include "home/home_feed_load.h"

namespace quillet::home {

HomeFeedService::HomeFeedService(QObject* parent, bool offline, HomeContext context)
    : BackgroundService(parent, offline, std::move(context)) {}

void HomeFeedService::refresh() {
  start_worker([this, context = context_, offline = offline_](const Post& post) {
    FeedLoadSink sink;
    sink.feed_ready = [&](const nlohmann::json& feed) {
      post([this, feed] { emit feed_ready(feed); });
    };
    sink.banners_ready = [&](const nlohmann::json& banners) {
      post([this, banners] { emit banners_ready(banners); });
    };
    sink.error = [&](const std::string& message) {
      post([this, message] { emit error(QString::fromStdString(message)); });
    };
    load_home_feed(context, offline, sink);
    return std::function<void()>();
  });
}

}  // namespace quillet::home
