#include "home/home_feed_load.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include "home/cover_store.h"
#include "home/home_cache.h"
#include "home/video_search.h"
#include "platform/print_sink.h"
#include "utils/bounded_json.h"
#include "utils/text.h"

namespace quillet::home {

namespace {

nlohmann::json read_builtin_feed(const std::string& path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  if (!in)
    throw std::runtime_error("无法读取 " + path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  nlohmann::json feed;
  try {
    feed = parse_bounded_json(text);
  } catch (const nlohmann::json::exception& error) {
    throw std::runtime_error(std::string("home_feed.json 不是有效的 JSON：") + error.what());
  }
  if (!valid_feed(feed))
    throw std::runtime_error("home_feed.json 结构不完整");
  return feed;
}

nlohmann::json fetch_remote_feed(const HomeContext& context, const std::string& url) {
  const HttpResponse response =
      guarded_get(context.get, {url, {{"User-Agent", kBrowserUserAgent}}, 8});
  if (!response.ok())
    throw std::runtime_error(response.failure());
  nlohmann::json feed;
  try {
    feed = parse_bounded_json(response.body);
  } catch (const nlohmann::json::exception& error) {
    throw std::runtime_error(error.what());
  }
  if (!valid_feed(feed))
    throw std::runtime_error("远程 home_feed.json 结构不完整");
  return feed;
}

std::string remote_feed_url(const HomeContext& context, const nlohmann::json& feed) {
  const std::string chosen = context.env ? trim(context.env("QLT_HOME_FEED_URL")) : "";
  return chosen.empty() ? feed_remote_url(feed) : chosen;
}

// The official account's results of every search, a later copy of a video
// replacing an earlier one in its place.
std::vector<VideoHit> search_official(const HomeContext& context, const BannerSettings& settings,
                                      std::string& last_error) {
  std::vector<VideoHit> kept;
  std::map<std::string, size_t> place;
  for (const std::string& search : settings.searches) {
    for (int page = 1; page <= settings.max_pages; ++page) {
      const std::string url = with_query(
          context.sites.video_search_url(),
          {{"search_type", "video"}, {"keyword", search}, {"page", std::to_string(page)}});
      const HttpResponse response =
          guarded_get(context.get, {url, context.sites.video_headers(), settings.timeout});
      const auto hits = response.ok() ? parse_search_results(response.body) : std::nullopt;
      if (!hits) {
        last_error = response.ok() ? "搜索结果不是 JSON" : response.failure();
        break;
      }
      for (const VideoHit& hit : *hits) {
        if (hit.mid != settings.official_mid)
          continue;
        const auto [at, fresh] = place.emplace(hit.bvid, kept.size());
        if (fresh)
          kept.push_back(hit);
        else
          kept[at->second] = hit;
      }
      context.clock->sleep(0.2);
    }
  }
  return kept;
}

}  // namespace

nlohmann::json fetch_video_banners(const HomeContext& context, const BannerSettings& settings,
                                   const std::function<void(const std::string&)>& error) {
  nlohmann::json banners = nlohmann::json::array();
  if (!settings.enabled)
    return banners;
  std::string last_error;
  std::vector<VideoHit> kept = search_official(context, settings, last_error);
  if (kept.empty()) {
    if (!last_error.empty())
      error("B站官方视频获取失败，保留本地封面：" + last_error);
    return banners;
  }
  sort_newest_first(kept);
  if (kept.size() > 3)
    kept.resize(3);
  const std::string covers = join_path(context.cache_dir, "covers");
  for (const VideoHit& hit : kept) {
    const std::string address = cover_address(hit);
    const auto file =
        fetch_cover(context.get, covers, hit.bvid, address, context.sites.video_headers());
    banners.push_back(banner_record(hit, file.value_or(address), context.sites));
  }
  cache_write(join_path(context.cache_dir, "bilibili_banner.json"), banners);
  return banners;
}

void load_home_feed(const HomeContext& context, bool offline, const FeedLoadSink& sink) {
  try {
    nlohmann::json feed = read_builtin_feed(context.builtin_feed_path);
    sink.feed_ready(feed);
    const std::string remote = remote_feed_url(context, feed);
    if (!remote.empty() && !offline) {
      try {
        feed = fetch_remote_feed(context, remote);
        cache_write(join_path(context.cache_dir, "home_feed.json"), feed);
        sink.feed_ready(feed);
      } catch (const std::exception& failure) {
        print(std::string("[首页] 远程内容暂不可用，已展示本地内容：") + failure.what());
      }
    }
    if (offline)
      return;
    const BannerSettings settings =
        banner_settings(feed, context.sites.official_mid, context.sites.game_name);
    const nlohmann::json banners = fetch_video_banners(context, settings, sink.error);
    if (!banners.empty())
      sink.banners_ready(banners);
  } catch (const std::exception& failure) {
    sink.error(std::string("首页内容加载失败：") + failure.what());
  }
}

}  // namespace quillet::home
