#pragma once

#include <QObject>

#include "home/home_context.h"
#include "home/home_records.h"
#include "home/worker_hand_over.h"

namespace quillet::home {

// The official news page's newest announcements, with the last good result
// kept in "game_news.json" for when the site cannot be read.
class GameNewsService : public QObject {
  Q_OBJECT

 public:
  explicit GameNewsService(QObject* parent = nullptr, bool offline = false,
                           HomeContext context = HomeContext::system());

  void refresh();
  bool is_running() const { return running_; }

 signals:
  void news_ready(const quillet::home::NewsResult& news);
  void error(const QString& message);

 private:
  const bool offline_;
  const HomeContext context_;
  bool running_ = false;
  WorkerLink link_;
};

}  // namespace quillet::home
