#include "png_encode.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <zlib.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace quillet::sim {

std::string encode_screen_png(const cv::Mat& bgr) {
  cv::Mat bgra;
  cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
  // Level 6 is zlib's default (Z_DEFAULT_COMPRESSION); OpenCV's own default
  // is the fastest level, which no device uses.
  const std::vector<int> options{cv::IMWRITE_PNG_COMPRESSION, 6, cv::IMWRITE_PNG_STRATEGY,
                                 cv::IMWRITE_PNG_STRATEGY_DEFAULT};
  std::vector<unsigned char> png;
  if (!cv::imencode(".png", bgra, png, options))
    throw std::runtime_error("PNG encoding failed");
  return std::string(png.begin(), png.end());
}

namespace {

void put_u32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>(value >> shift & 0xff));
}

// Length, type, data, and the CRC of type and data.
void put_chunk(std::string& out, const char* type, const std::string& data) {
  put_u32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.append(type, 4);
  out += data;
  const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
  put_u32(out, static_cast<uint32_t>(
                   crc32(crc32(0L, Z_NULL, 0), bytes, static_cast<uInt>(out.size() - start))));
}

}  // namespace

std::string encode_screen_png_stored(const cv::Mat& bgr) {
  cv::Mat rgba;
  cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
  const size_t row_bytes = static_cast<size_t>(rgba.cols) * 4;
  // Each row: filter type 0 (none), then its pixels.
  std::string rows((row_bytes + 1) * rgba.rows, '\0');
  for (int y = 0; y < rgba.rows; ++y)
    std::memcpy(&rows[y * (row_bytes + 1) + 1], rgba.ptr(y), row_bytes);

  uLongf stored = compressBound(rows.size());
  std::string idat(stored, '\0');
  if (compress2(reinterpret_cast<Bytef*>(idat.data()), &stored,
                reinterpret_cast<const Bytef*>(rows.data()), rows.size(), 0) != Z_OK)
    throw std::runtime_error("PNG encoding failed");
  idat.resize(stored);

  std::string header;
  put_u32(header, static_cast<uint32_t>(rgba.cols));
  put_u32(header, static_cast<uint32_t>(rgba.rows));
  // 8 bits a channel, RGBA, deflate, the standard filter set, no interlace.
  header += std::string("\x08\x06\x00\x00\x00", 5);

  std::string png("\x89PNG\r\n\x1a\n", 8);
  png.reserve(png.size() + idat.size() + 64);
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", idat);
  put_chunk(png, "IEND", {});
  return png;
}

}  // namespace quillet::sim
