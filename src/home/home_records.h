#pragma once

#include <QMetaType>

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillet::home {

// One announcement of the official news page.
struct NewsItem {
  std::string title;
  std::string date;  // as the page shows it, year-month-day first
  std::string url;   // absolute
};

// The two newest update announcements and the two newest server ones.
struct NewsResult {
  std::vector<NewsItem> update;
  std::vector<NewsItem> server;
  bool empty() const { return update.empty() && server.empty(); }
};

// One video of a guide category.
struct VideoRecord {
  std::string title;
  std::string author;
  std::string date;      // "YYYY-MM-DD" local, empty when the platform gave no time
  std::string duration;  // as the platform gave it
  std::string cover;     // cached file, else the https address, else empty
  std::string url;
  std::string bvid;
  std::int64_t pubdate = 0;
};
using VideoList = std::vector<VideoRecord>;

// One activity-guide image in the repository folder.
struct GuideItem {
  std::string name;
  std::string url;  // https raw-file address
  std::int64_t size = 0;
  bool remote = true;
};
using GuideList = std::vector<GuideItem>;

// Cache forms. Reading is lenient: entries of the wrong shape are dropped.
nlohmann::json to_json(const NewsResult& news);
NewsResult news_from_json(const nlohmann::json& value);
nlohmann::json to_json(const VideoList& videos);
VideoList videos_from_json(const nlohmann::json& value);
nlohmann::json to_json(const GuideList& guides);
GuideList guides_from_json(const nlohmann::json& value);

}  // namespace quillet::home

Q_DECLARE_METATYPE(quillet::home::NewsResult)
Q_DECLARE_METATYPE(quillet::home::VideoList)
Q_DECLARE_METATYPE(quillet::home::GuideList)
Q_DECLARE_METATYPE(nlohmann::json)
