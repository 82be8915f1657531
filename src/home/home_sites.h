#pragma once

#include <string>
#include <utility>
#include <vector>

#include "config/remote_locations.h"

namespace quillet::home {

using Headers = std::vector<std::pair<std::string, std::string>>;

// The outside services the home content is read from. Hosts are build-time
// settings; tests point every one of them at a loopback server.
struct HomeSites {
  std::string video_api_host;  // "https://..." without a closing slash
  std::string video_web_host;
  std::string video_referer;     // the video platform's home page
  std::string video_image_host;  // host name only, for the image loader's Referer rule
  std::string video_search_host;
  std::string news_site_root;  // "https://..." without a closing slash
  std::string official_mid;    // the official account's numeric id, as text
  std::string game_name;
  RemoteLocations repository;

  std::string video_search_url() const;  // the search API
  std::string video_page_url(const std::string& bvid) const;
  std::string news_list_url() const;
  Headers video_headers() const;
};

inline constexpr const char* kBrowserUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0 Safari/537.36";
inline constexpr const char* kNewsUserAgent = "Mozilla/5.0 QLT-News";
inline constexpr const char* kGuideApiUserAgent = "Mozilla/5.0 QLT-Home";

// The sites named at build time.
const HomeSites& home_sites();

// One video category of the home page: the label shown and the search text.
struct GuideCategory {
  std::string label;
  std::string keyword;
};

// The four categories, in the order the home page lists them.
std::vector<GuideCategory> guide_categories(const std::string& game_name);

// The search text of a label; a label that is no category searches for itself.
std::string category_keyword(const std::string& game_name, const std::string& label);

}  // namespace quillet::home
