#include "home/video_guide_service.h"

#include <set>
#include <stdexcept>
#include <utility>

#include "home/cover_store.h"
#include "home/home_cache.h"
#include "home/video_search.h"

namespace quillet::home {

struct VideoGuideService::Outcome {
  bool fetched = false;  // false when offline
  VideoList videos;
  std::string failure;  // empty when the fetch answered
};

namespace {

std::string cache_path(const HomeContext& context) {
  return join_path(context.cache_dir, "game_videos_pubdate.json");
}

}  // namespace

VideoList fetch_category_videos(const HomeContext& context, const std::string& category) {
  const std::string url =
      with_query(context.sites.video_search_url(),
                 {{"search_type", "video"},
                  {"keyword", category_keyword(context.sites.game_name, category)},
                  {"page", "1"},
                  {"order", "pubdate"}});
  const HttpResponse response = guarded_get(context.get, {url, context.sites.video_headers(), 10});
  if (!response.ok())
    throw std::runtime_error(response.failure());
  const auto hits = parse_search_results(response.body);
  if (!hits)
    throw std::runtime_error("搜索结果不是 JSON");
  const std::string covers = join_path(context.cache_dir, "game_video_covers");
  std::vector<VideoHit> taken;
  std::set<std::string> seen;
  for (const VideoHit& hit : *hits) {
    if (seen.insert(hit.bvid).second)
      taken.push_back(hit);
  }
  sort_newest_first(taken);
  VideoList videos;
  for (const VideoHit& hit : taken) {
    const std::string address = cover_address(hit);
    const auto file =
        fetch_cover(context.get, covers, hit.bvid, address, context.sites.video_headers());
    videos.push_back(video_record(hit, file.value_or(address), context.sites));
  }
  if (!videos.empty())
    context.clock->sleep(0.1);
  if (videos.size() > 6)
    videos.resize(6);
  return videos;
}

VideoGuideService::VideoGuideService(QObject* parent, bool offline, HomeContext context)
    : BackgroundService(parent, offline, std::move(context)) {
  const auto stored = cache_read(cache_path(context_));
  if (stored && stored->is_object()) {
    for (const auto& [label, list] : stored->items()) {
      VideoList videos = videos_from_json(list);
      if (!videos.empty())
        cache_[label] = std::move(videos);
    }
  }
}

VideoList VideoGuideService::cached(const QString& category) const {
  const auto found = cache_.find(category.toStdString());
  return found == cache_.end() ? VideoList{} : found->second;
}

void VideoGuideService::refresh(const QString& category) {
  if (is_running())
    pending_ = category.toStdString();
  else
    start(category.toStdString());
}

void VideoGuideService::start(const std::string& category) {
  start_worker([this, category, context = context_, offline = offline_](const Post&) {
    Outcome outcome;
    if (!offline) {
      outcome.fetched = true;
      try {
        outcome.videos = fetch_category_videos(context, category);
      } catch (const std::exception& failure) {
        outcome.failure = failure.what();
      }
    }
    return std::function<void()>([this, category, outcome] { finish(category, outcome); });
  });
}

void VideoGuideService::finish(const std::string& category, const Outcome& outcome) {
  const QString label = QString::fromStdString(category);
  const VideoList cached_list = cached(label);
  if (!outcome.fetched) {
    if (!cached_list.empty())
      emit videos_ready(label, cached_list);
  } else if (!outcome.failure.empty()) {
    if (!cached_list.empty()) {
      emit videos_ready(label, cached_list);
      emit error(
          QString::fromStdString("B站「" + category + "」更新失败，展示缓存：" + outcome.failure));
    } else {
      emit error(QString::fromStdString("B站「" + category + "」更新失败，展示内置内容：" +
                                        outcome.failure));
    }
  } else if (!outcome.videos.empty()) {
    cache_[category] = outcome.videos;
    nlohmann::json stored = nlohmann::json::object();
    for (const auto& [name, videos] : cache_)
      stored[name] = to_json(videos);
    cache_write(cache_path(context_), stored);
    emit videos_ready(label, outcome.videos);
  } else if (!cached_list.empty()) {
    emit videos_ready(label, cached_list);
  } else {
    emit error(QString::fromStdString("B站「" + category + "」视频暂未获取到，展示内置内容"));
  }
  // A receiver above may have started a fetch already; refresh() then keeps
  // the pending category waiting for that one.
  const std::optional<std::string> next = std::exchange(pending_, std::nullopt);
  if (next && *next != category)
    refresh(QString::fromStdString(*next));
}

}  // namespace quillet::home
