#include "home/activity_guide_service.h"

#include <optional>

#include "home/activity_guides.h"
#include "home/home_cache.h"

namespace quillet::home {

namespace {

struct GuideOutcome {
  std::optional<GuideList> guides;
  std::vector<std::string> messages;  // in the order they are reported
};

GuideOutcome load_guides(const HomeContext& context, bool offline) {
  const std::string path = join_path(context.cache_dir, "activity_guides.json");
  GuideOutcome outcome;
  std::optional<GuideList> remote;
  if (!offline) {
    try {
      remote = fetch_guide_list(context.get, context.sites.repository);
    } catch (const std::exception& failure) {
      outcome.messages.push_back(std::string("Gitee 活动攻略目录读取失败，使用上次同步：") +
                                 failure.what());
    }
  }
  GuideList guides;
  if (remote) {
    guides = *remote;
    cache_write(path, to_json(guides));
  } else if (const auto cached = cache_read(path)) {
    guides = guides_from_json(*cached);
  }
  sort_guides(guides);
  outcome.guides = std::move(guides);
  return outcome;
}

}  // namespace

ActivityGuideService::ActivityGuideService(QObject* parent, bool offline, HomeContext context)
    : BackgroundService(parent, offline, std::move(context)) {}

void ActivityGuideService::refresh() {
  start_worker([this, context = context_, offline = offline_](const Post&) {
    GuideOutcome outcome;
    try {
      outcome = load_guides(context, offline);
    } catch (const std::exception& failure) {
      outcome.messages.push_back(std::string("活动攻略速递更新失败：") + failure.what());
    }
    return std::function<void()>([this, outcome] {
      for (const std::string& message : outcome.messages)
        emit error(QString::fromStdString(message));
      if (outcome.guides)
        emit guides_ready(*outcome.guides);
    });
  });
}

}  // namespace quillet::home
