#include "home/home_records.h"

#include "home/home_text.h"

namespace quillet::home {

namespace {

std::int64_t number_at(const nlohmann::json& map, const char* key) {
  const auto found = map.find(key);
  if (found == map.end() || !found->is_number())
    return 0;
  if (found->is_number_float())
    return static_cast<std::int64_t>(std::clamp(found->get<double>(), -4e18, 4e18));
  if (found->is_number_unsigned())
    return static_cast<std::int64_t>(
        std::min<std::uint64_t>(found->get<std::uint64_t>(), INT64_MAX));
  return found->get<std::int64_t>();
}

// Every map of a list, skipping whatever else it holds.
template <typename Read>
auto maps_of(const nlohmann::json& list, Read read) {
  std::vector<decltype(read(list))> items;
  if (!list.is_array())
    return items;
  for (const auto& entry : list) {
    if (entry.is_object())
      items.push_back(read(entry));
  }
  return items;
}

nlohmann::json news_list(const std::vector<NewsItem>& items) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& item : items)
    list.push_back({{"title", item.title}, {"date", item.date}, {"url", item.url}});
  return list;
}

NewsItem news_item(const nlohmann::json& map) {
  return {json_text_at(map, "title"), json_text_at(map, "date"), json_text_at(map, "url")};
}

}  // namespace

nlohmann::json to_json(const NewsResult& news) {
  return {{"update", news_list(news.update)}, {"server", news_list(news.server)}};
}

NewsResult news_from_json(const nlohmann::json& value) {
  if (!value.is_object())
    return {};
  return {maps_of(value.value("update", nlohmann::json()), news_item),
          maps_of(value.value("server", nlohmann::json()), news_item)};
}

nlohmann::json to_json(const VideoList& videos) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& video : videos) {
    list.push_back({{"title", video.title},
                    {"author", video.author},
                    {"date", video.date},
                    {"duration", video.duration},
                    {"cover", video.cover},
                    {"url", video.url},
                    {"bvid", video.bvid},
                    {"pubdate", video.pubdate}});
  }
  return list;
}

VideoList videos_from_json(const nlohmann::json& value) {
  return maps_of(value, [](const nlohmann::json& map) {
    return VideoRecord{json_text_at(map, "title"), json_text_at(map, "author"),
                       json_text_at(map, "date"),  json_text_at(map, "duration"),
                       json_text_at(map, "cover"), json_text_at(map, "url"),
                       json_text_at(map, "bvid"),  number_at(map, "pubdate")};
  });
}

nlohmann::json to_json(const GuideList& guides) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& guide : guides) {
    list.push_back(
        {{"name", guide.name}, {"url", guide.url}, {"size", guide.size}, {"remote", guide.remote}});
  }
  return list;
}

GuideList guides_from_json(const nlohmann::json& value) {
  return maps_of(value, [](const nlohmann::json& map) {
    return GuideItem{json_text_at(map, "name"), json_text_at(map, "url"), number_at(map, "size"),
                     true};
  });
}

}  // namespace quillet::home
