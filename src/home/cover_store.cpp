#include "home/cover_store.h"

#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "home/home_cache.h"
#include "home/home_text.h"
#include "image_recognition/picture_size.h"

namespace quillet::home {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(fs::u8path(path), std::ios::binary);
  if (!in)
    return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool usable_cover(const std::string& bytes) {
  return bytes.size() >= kMinCoverBytes && decodes_as_image(bytes);
}

}  // namespace

bool is_safe_video_id(const std::string& id) {
  if (id.empty() || id.size() > kMaxVideoIdLength)
    return false;
  for (char c : id) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9'))
      return false;
  }
  return true;
}

bool decodes_as_image(const std::string& bytes) {
  // The declared size first: OpenCV's own limit (2^30 pixels) lets a small
  // file claim gigabytes.
  if (!decodable_picture(bytes))
    return false;
  try {
    const std::vector<unsigned char> buffer(bytes.begin(), bytes.end());
    return !cv::imdecode(buffer, cv::IMREAD_UNCHANGED).empty();
  } catch (const cv::Exception&) {
    return false;
  }
}

std::optional<std::string> fetch_cover(const HttpGet& get, const std::string& folder,
                                       const std::string& bvid, const std::string& url,
                                       const Headers& headers) {
  if (!is_safe_video_id(bvid) || !is_https(url))
    return std::nullopt;
  const std::string target = join_path(folder, bvid + ".jpg");
  const auto existing = read_file(target);
  if (existing && existing->size() > kMinCoverBytes && decodes_as_image(*existing))
    return target;
  const HttpResponse response = get({url, headers, 10});
  if (!response.ok() || !usable_cover(response.body))
    return std::nullopt;
  if (!write_file_atomically(target, response.body))
    return std::nullopt;
  return target;
}

}  // namespace quillet::home
