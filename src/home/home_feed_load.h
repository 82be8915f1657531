#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "home/home_context.h"
#include "home/home_feed.h"

namespace quillet::home {

// What a feed load reports, in order, from its worker thread.
struct FeedLoadSink {
  std::function<void(const nlohmann::json& feed)> feed_ready;
  std::function<void(const nlohmann::json& banners)> banners_ready;
  std::function<void(const std::string& message)> error;
};

// The whole load: built-in feed, remote feed, video banners. Never throws.
void load_home_feed(const HomeContext& context, bool offline, const FeedLoadSink& sink);

// The newest three videos of the official account, covers cached. Reports
// "B站官方视频获取失败，保留本地封面：…" through `error` when every search failed.
nlohmann::json fetch_video_banners(const HomeContext& context, const BannerSettings& settings,
                                   const std::function<void(const std::string&)>& error);

}  // namespace quillet::home
