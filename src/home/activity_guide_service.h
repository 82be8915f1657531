#pragma once

#include "home/background_service.h"
#include "home/home_context.h"
#include "home/home_records.h"

namespace quillet::home {

// The activity-guide images of the repository folder, with the last list
// fetched kept in "activity_guides.json".
class ActivityGuideService : public BackgroundService {
  Q_OBJECT

 public:
  explicit ActivityGuideService(QObject* parent = nullptr, bool offline = false,
                                HomeContext context = HomeContext::system());

  void refresh();

 signals:
  void guides_ready(const quillet::home::GuideList& guides);
};

}  // namespace quillet::home
