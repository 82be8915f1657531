#include "home/home_sites.h"

namespace quillet::home {

std::string HomeSites::video_search_url() const {
  return video_api_host + "/x/web-interface/wbi/search/type";
}

std::string HomeSites::video_page_url(const std::string& bvid) const {
  return video_web_host + "/video/" + bvid;
}

std::string HomeSites::news_list_url() const {
  return news_site_root + "/list-news.shtml";
}

Headers HomeSites::video_headers() const {
  return {{"User-Agent", kBrowserUserAgent}, {"Referer", video_referer}};
}

const HomeSites& home_sites() {
  static const HomeSites built_in{
      QUILLET_VIDEO_API_HOST,   QUILLET_VIDEO_WEB_HOST,    QUILLET_VIDEO_REFERER,
      QUILLET_VIDEO_IMAGE_HOST, QUILLET_VIDEO_SEARCH_HOST, QUILLET_NEWS_SITE_ROOT,
      QUILLET_OFFICIAL_MID,     QUILLET_GAME_NAME,         remote_locations()};
  return built_in;
}

std::vector<GuideCategory> guide_categories(const std::string& game_name) {
  std::vector<GuideCategory> categories;
  for (const char* label : {"忍界大战", "斗祭战场", "竞技场", "攻略"})
    categories.push_back({label, game_name + " " + label});
  return categories;
}

std::string category_keyword(const std::string& game_name, const std::string& label) {
  for (const auto& category : guide_categories(game_name)) {
    if (category.label == label)
      return category.keyword;
  }
  return label;
}

}  // namespace quillet::home
