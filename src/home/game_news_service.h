#pragma once

#include "home/background_service.h"
#include "home/home_context.h"
#include "home/home_records.h"

namespace quillet::home {

// The official news page's newest announcements, with the last good result
// kept in "game_news.json" for when the site cannot be read.
class GameNewsService : public BackgroundService {
  Q_OBJECT

 public:
  explicit GameNewsService(QObject* parent = nullptr, bool offline = false,
                           HomeContext context = HomeContext::system());

  void refresh();

 signals:
  void news_ready(const quillet::home::NewsResult& news);
};

}  // namespace quillet::home
