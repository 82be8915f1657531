#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillet::home {

// A feed is a map whose `banners` is a list and whose `boards` is a map that
// holds maps under `update`, `server` and `guides`.
bool valid_feed(const nlohmann::json& feed);

// How the official videos are searched, from a feed's `sources.bilibili`.
struct BannerSettings {
  bool enabled = false;
  std::string official_mid;
  std::vector<std::string> searches;
  int max_pages = 3;  // 1..5
  int timeout = 8;    // seconds, 3..20
};

// Throws std::runtime_error when `max_pages` or `timeout` is not a whole
// number (a fraction is cut toward zero; a text must spell one).
BannerSettings banner_settings(const nlohmann::json& feed, const std::string& default_mid,
                               const std::string& game_name);

// The feed's `sources.remote_url`, trimmed; empty when there is none.
std::string feed_remote_url(const nlohmann::json& feed);

}  // namespace quillet::home
