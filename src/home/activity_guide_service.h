#pragma once

#include <QObject>

#include "home/home_context.h"
#include "home/home_records.h"
#include "home/worker_hand_over.h"

namespace quillet::home {

// The activity-guide images of the repository folder, with the last list
// fetched kept in "activity_guides.json".
class ActivityGuideService : public QObject {
  Q_OBJECT

 public:
  explicit ActivityGuideService(QObject* parent = nullptr, bool offline = false,
                                HomeContext context = HomeContext::system());

  void refresh();
  bool is_running() const { return running_; }

 signals:
  void guides_ready(const quillet::home::GuideList& guides);
  void error(const QString& message);

 private:
  const bool offline_;
  const HomeContext context_;
  bool running_ = false;
  WorkerLink link_;
};

}  // namespace quillet::home
