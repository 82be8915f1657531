#include "home/game_news_service.h"

#include <optional>

#include "home/game_news.h"
#include "home/home_cache.h"

namespace quillet::home {

namespace {

struct NewsOutcome {
  std::optional<NewsResult> news;  // to show (fresh or cached)
  std::string message;             // for the log, after the news
};

NewsOutcome load_news(const HomeContext& context, bool offline) {
  const std::string path = join_path(context.cache_dir, "game_news.json");
  const auto read_cached = [&]() -> std::optional<NewsResult> {
    const auto value = cache_read(path);
    NewsResult cached = value ? news_from_json(*value) : NewsResult{};
    if (cached.empty())
      return std::nullopt;
    return cached;
  };
  if (offline)
    return {read_cached(), {}};
  try {
    NewsResult fresh = fetch_game_news(context.get, context.sites);
    if (!fresh.empty()) {
      cache_write(path, to_json(fresh));
      return {fresh, {}};
    }
    if (auto cached = read_cached())
      return {cached, {}};
    return {std::nullopt, "官网公告暂未解析到内容，保留内置公告"};
  } catch (const std::exception& failure) {
    if (auto cached = read_cached())
      return {cached, std::string("官网公告更新失败，展示缓存：") + failure.what()};
    return {std::nullopt, std::string("官网公告更新失败，保留内置公告：") + failure.what()};
  }
}

}  // namespace

GameNewsService::GameNewsService(QObject* parent, bool offline, HomeContext context)
    : BackgroundService(parent, offline, std::move(context)) {}

void GameNewsService::refresh() {
  start_worker([this, context = context_, offline = offline_](const Post&) {
    NewsOutcome outcome;
    try {
      outcome = load_news(context, offline);
    } catch (const std::exception& failure) {
      outcome.message = std::string("官网公告更新失败，保留内置公告：") + failure.what();
    }
    return std::function<void()>([this, outcome] {
      if (outcome.news)
        emit news_ready(*outcome.news);
      if (!outcome.message.empty())
        emit error(QString::fromStdString(outcome.message));
    });
  });
}

}  // namespace quillet::home
