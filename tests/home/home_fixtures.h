#pragma once

#include <iconv.h>
#include <unistd.h>
#include <QUrl>
#include <QUrlQuery>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "home/home_context.h"
#include "home/http_get.h"

namespace quillet::home::testing {

namespace fs = std::filesystem;

// UTF-8 text written in another encoding ("GBK", "GB18030").
inline std::string encode_as(const std::string& utf8, const char* encoding) {
  iconv_t converter = iconv_open(encoding, "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error("no converter");
  std::string out(utf8.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* to = out.data();
  size_t to_left = out.size();
  if (iconv(converter, &in, &in_left, &to, &to_left) == static_cast<size_t>(-1)) {
    iconv_close(converter);
    throw std::runtime_error("not encodable: " + utf8);
  }
  iconv_close(converter);
  out.resize(out.size() - to_left);
  return out;
}

// A picture encoded as PNG, padded after its end to exactly `size` bytes
// (decoders stop at the end chunk), or left at its own size when 0.
inline std::string picture_bytes(size_t size = 0) {
  cv::Mat image(12, 16, CV_8UC3);
  cv::RNG noise(1234);  // the same picture every time
  noise.fill(image, cv::RNG::UNIFORM, 0, 255);
  std::vector<unsigned char> png;
  cv::imencode(".png", image, png);
  std::string bytes(png.begin(), png.end());
  if (size > bytes.size())
    bytes.resize(size, '\0');
  return bytes;
}

// A PNG whose header declares `width` x `height` (its CRC no longer matches):
// what a hostile host sends to make a decoder claim width x height x 4 bytes.
inline std::string png_declaring(std::uint32_t width, std::uint32_t height) {
  std::string bytes = picture_bytes(2048);
  for (int i = 0; i < 4; ++i) {
    bytes[16 + i] = static_cast<char>(width >> (24 - 8 * i));
    bytes[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  return bytes;
}

// What an image host answers when it is broken: an HTML page of `size` bytes.
inline std::string error_page(size_t size) {
  std::string page = "<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1>";
  page.resize(size > page.size() + 14 ? size - 14 : page.size(), ' ');
  return page + "</body></html>";
}

// One search result of the video platform.
inline nlohmann::json search_hit(const std::string& bvid, const std::string& mid,
                                 const std::string& title, long long pubdate,
                                 const std::string& pic = "//img.test/cover.jpg") {
  nlohmann::json hit = {{"bvid", bvid},     {"mid", mid}, {"title", title},
                        {"author", "作者"}, {"pic", pic}, {"duration", "3:21"}};
  if (pubdate != 0)
    hit["pubdate"] = pubdate;
  return hit;
}

inline std::string search_body(const std::vector<nlohmann::json>& hits) {
  return nlohmann::json{{"code", 0}, {"data", {{"result", hits}}}}.dump();
}

// A temporary folder removed with the object.
struct TempDir {
  fs::path path;
  explicit TempDir(const std::string& tag) {
    path =
        fs::temp_directory_path() / ("quillet-home-" + tag + "-" + std::to_string(::getpid()) +
                                     "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::string str() const { return path.string(); }
  std::string file(const std::string& name) const { return (path / name).string(); }
};

inline void write_text(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace quillet::home::testing
