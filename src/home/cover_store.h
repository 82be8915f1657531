#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "home/http_get.h"

namespace quillet::home {

// A remote video id becomes a file name: only ASCII letters and digits, at
// most this many, so no id can name a path ("../", "\", ":").
inline constexpr size_t kMaxVideoIdLength = 32;
bool is_safe_video_id(const std::string& id);

// Covers smaller than this are taken for error pages or torn bodies.
inline constexpr size_t kMinCoverBytes = 1024;

// Whether the bytes decode as a picture (JPEG, PNG, WebP, BMP, GIF) whose
// header declares a size within the capture's bounds.
bool decodes_as_image(const std::string& bytes);

// The cover of video `bvid` as a file "{bvid}.jpg" in `folder`: a file already
// there that is over kMinCoverBytes and decodes is used without a request;
// else the https address `url` is fetched (10 s), and a body of at least
// kMinCoverBytes that decodes is written atomically. Nothing when the id is
// not safe, the address is not https, or the fetch or the write fails.
std::optional<std::string> fetch_cover(const HttpGet& get, const std::string& folder,
                                       const std::string& bvid, const std::string& url,
                                       const Headers& headers);

}  // namespace quillet::home
