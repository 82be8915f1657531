#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "home/home_records.h"
#include "home/home_sites.h"

namespace quillet::home {

// One result of the video platform's search API, its texts cleaned.
struct VideoHit {
  std::string bvid;
  std::string mid;  // the uploader's account id, as text
  std::string title;
  std::string author;
  std::string duration;
  std::string pic;  // the cover address as given
  std::int64_t pubdate = 0;
};

// The results under `data.result` (none when missing). Results without a
// safe video id are skipped. Nothing when the body is not JSON.
std::optional<std::vector<VideoHit>> parse_search_results(const std::string& body);

// Newest first; results without a time (0) last; equal times keep their order.
void sort_newest_first(std::vector<VideoHit>& hits);

// `cover` is the https address, or empty when the platform gave none.
std::string cover_address(const VideoHit& hit);

// The carousel slide of an official video (`image`: the cached cover or the address).
nlohmann::json banner_record(const VideoHit& hit, const std::string& image, const HomeSites& sites);

// The guide card of a video.
VideoRecord video_record(const VideoHit& hit, const std::string& cover, const HomeSites& sites);

}  // namespace quillet::home
