#pragma once

#include <map>
#include <optional>
#include <string>

#include "home/background_service.h"
#include "home/home_context.h"
#include "home/home_records.h"

namespace quillet::home {

// The six newest videos of a guide category, with each category's last good
// list kept in "game_videos_pubdate.json". A worker only fetches; the cache,
// the running flag and the pending category belong to the service's own
// thread, where each worker's result is handed over, so no refresh is lost.
class VideoGuideService : public BackgroundService {
  Q_OBJECT

 public:
  explicit VideoGuideService(QObject* parent = nullptr, bool offline = false,
                             HomeContext context = HomeContext::system());

  // Fetches `category` now, or after the running fetch (the latest call wins).
  void refresh(const QString& category);
  // The cached list of a category (empty when none).
  VideoList cached(const QString& category) const;

 signals:
  void videos_ready(const QString& category, const quillet::home::VideoList& videos);

 private:
  struct Outcome;
  void start(const std::string& category);
  void finish(const std::string& category, const Outcome& outcome);

  std::map<std::string, VideoList> cache_;
  std::optional<std::string> pending_;
};

// One search of a category: the six newest videos, covers cached. Throws
// std::runtime_error on a transport or HTTP failure.
VideoList fetch_category_videos(const HomeContext& context, const std::string& category);

}  // namespace quillet::home
