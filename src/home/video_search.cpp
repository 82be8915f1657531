#include "home/video_search.h"

#include <algorithm>
#include <chrono>

#include "home/cover_store.h"
#include "home/home_text.h"
#include "utils/bounded_json.h"
#include "utils/local_time.h"

namespace quillet::home {

namespace {

// The last second of the year 9999: later times are nonsense from the platform
// and would overflow the clock's arithmetic.
constexpr std::int64_t kLatest = 253402300799;

std::int64_t time_of(const nlohmann::json& map) {
  const auto found = map.find("pubdate");
  if (found == map.end() || !found->is_number())
    return 0;
  if (found->is_number_float())
    return static_cast<std::int64_t>(
        std::clamp(found->get<double>(), 0.0, static_cast<double>(kLatest)));
  if (found->is_number_unsigned())
    return static_cast<std::int64_t>(std::min<std::uint64_t>(found->get<std::uint64_t>(), kLatest));
  return std::clamp<std::int64_t>(found->get<std::int64_t>(), 0, kLatest);
}

}  // namespace

std::optional<std::vector<VideoHit>> parse_search_results(const std::string& body) {
  nlohmann::json answer;
  try {
    answer = parse_bounded_json(body);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
  std::vector<VideoHit> hits;
  if (!answer.is_object() || !answer.contains("data") || !answer["data"].is_object())
    return hits;
  const nlohmann::json& results = answer["data"].value("result", nlohmann::json());
  if (!results.is_array())
    return hits;
  for (const auto& result : results) {
    if (!result.is_object())
      continue;
    VideoHit hit{json_text_at(result, "bvid"),
                 json_text_at(result, "mid"),
                 clean_text(json_text_at(result, "title")),
                 clean_text(json_text_at(result, "author")),
                 json_text_at(result, "duration"),
                 json_text_at(result, "pic"),
                 time_of(result)};
    if (is_safe_video_id(hit.bvid))
      hits.push_back(std::move(hit));
  }
  return hits;
}

void sort_newest_first(std::vector<VideoHit>& hits) {
  std::stable_sort(hits.begin(), hits.end(),
                   [](const VideoHit& a, const VideoHit& b) { return a.pubdate > b.pubdate; });
}

std::string cover_address(const VideoHit& hit) {
  const std::string address = https_url(hit.pic);
  return is_https(address) ? address : std::string();
}

nlohmann::json banner_record(const VideoHit& hit, const std::string& image,
                             const HomeSites& sites) {
  return {{"title", hit.title},
          {"subtitle", "B站官方·最新爆料"},
          {"image", image},
          {"remote_image", cover_address(hit)},
          {"url", sites.video_page_url(hit.bvid)},
          {"badge", "B站官方"},
          {"dynamic", "bilibili_official_latest"},
          {"bvid", hit.bvid},
          {"pubdate", hit.pubdate}};
}

VideoRecord video_record(const VideoHit& hit, const std::string& cover, const HomeSites& sites) {
  const std::string date =
      hit.pubdate > 0
          ? format_date(std::chrono::system_clock::time_point(std::chrono::seconds(hit.pubdate)))
          : std::string();
  return {hit.title, hit.author, date, hit.duration, cover, sites.video_page_url(hit.bvid),
          hit.bvid,  hit.pubdate};
}

}  // namespace quillet::home
