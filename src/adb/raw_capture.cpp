#include "adb/raw_capture.h"

#include <opencv2/imgproc.hpp>

#include "adb/png_decode.h"
#include "platform/template_matcher_workspace.h"
#include "platform/thread_cache.h"

namespace quillet {

namespace {

uint32_t little_endian_32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i)
    value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

// The RGBA rows inside `bytes`, without a copy; empty with `error` set when
// the capture is refused.
cv::Mat rgba_rows(const std::string& bytes, std::string& error) {
  constexpr size_t kShortHeader = 12, kLongHeader = 16;
  if (bytes.size() < kShortHeader) {
    error = "原始截图不足 12 字节，缺少图像头（收到 " + std::to_string(bytes.size()) + " 字节）";
    return {};
  }
  const long long width = little_endian_32(bytes, 0);
  const long long height = little_endian_32(bytes, 4);
  const uint32_t format = little_endian_32(bytes, 8);
  if (format != kRawFormatRgba8888) {
    error = "原始截图格式 " + std::to_string(format) + " 不受支持（只接受 1 = RGBA_8888）";
    return {};
  }
  error = capture_size_error(width, height);
  if (!error.empty())
    return {};
  // The header is 12 or 16 bytes; what follows must be exactly the rows.
  const size_t pixels = static_cast<size_t>(width * height * 4);
  size_t header = 0;
  if (bytes.size() == kShortHeader + pixels)
    header = kShortHeader;
  else if (bytes.size() == kLongHeader + pixels)
    header = kLongHeader;
  if (header == 0 || width == 0 || height == 0) {
    error = "原始截图长度 " + std::to_string(bytes.size()) + " 字节与图像头 " +
            std::to_string(width) + "x" + std::to_string(height) + " 不符（应为 " +
            std::to_string(kShortHeader + pixels) + " 或 " + std::to_string(kLongHeader + pixels) +
            " 字节）";
    return {};
  }
  return cv::Mat(static_cast<int>(height), static_cast<int>(width), CV_8UC4,
                 const_cast<char*>(bytes.data() + header));
}

}  // namespace

std::optional<CapturedImage> decode_raw_capture(const std::string& bytes, std::string& error) {
  const cv::Mat rows = rgba_rows(bytes, error);
  if (rows.empty())
    return std::nullopt;
  return CapturedImage{rows.clone()};
}

std::optional<cv::Mat> decode_raw_capture_frame(const std::string& bytes, std::string& error) {
  const cv::Mat rows = rgba_rows(bytes, error);
  if (rows.empty())
    return std::nullopt;
  cv::Mat& target = thread_cache<struct RawTarget, cv::Mat>();
  reclaim(target);
  cv::cvtColor(rows, target, cv::COLOR_RGBA2BGR);
  return target;
}

}  // namespace quillet
