#include "adb/png_decode.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/template_matcher_workspace.h"
#include "platform/thread_cache.h"

namespace quillet {

namespace {

const std::string kTranslatedSignature("\x89PNG\r\r\n\x1a\r\n", 10);

bool starts_with(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// What the header chunk (IHDR) of a PNG declares.
struct PngHeader {
  long long width = 0;
  long long height = 0;
  int bit_depth = 0;
  int colour_type = 0;
};

long long big_endian_32(const std::string& bytes, size_t at) {
  long long value = 0;
  for (size_t i = 0; i < 4; ++i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Checks the signature and the declared size. Gives false and sets `error`
// when the bytes are no PNG or declare a screen too large to decode.
bool check_header(const std::string& bytes, PngHeader& header, std::string& error) {
  if (bytes.empty()) {
    error = "截图数据为空";
    return false;
  }
  if (!starts_with(bytes, kPngSignature)) {
    error = "截图数据不是PNG图像";
    return false;
  }
  // Signature, chunk length, "IHDR", width, height, depth, colour type.
  if (bytes.size() < 26 || bytes.compare(12, 4, "IHDR") != 0) {
    error = "PNG解码失败: 缺少图像头";
    return false;
  }
  header.width = big_endian_32(bytes, 16);
  header.height = big_endian_32(bytes, 20);
  header.bit_depth = static_cast<unsigned char>(bytes[24]);
  header.colour_type = static_cast<unsigned char>(bytes[25]);
  error = capture_size_error(header.width, header.height);
  return error.empty();
}

// Decodes into `target`, reusing its pixels when no one else holds them.
bool decode_into(const std::string& bytes, int flags, cv::Mat& target, std::string& error) {
  // Decode straight from the output buffer; no copy of the bytes.
  const cv::Mat encoded(1, static_cast<int>(bytes.size()), CV_8UC1,
                        const_cast<char*>(bytes.data()));
  try {
    cv::imdecode(encoded, flags, &target);
  } catch (const cv::Exception& failure) {
    error = std::string("PNG解码失败: ") + failure.what();
    return false;
  }
  if (target.empty()) {
    error = "PNG解码失败";
    return false;
  }
  if (target.depth() != CV_8U)
    target.convertTo(target, CV_8U, 1.0 / 257.0);
  return true;
}

// The image as decoded without any change of channels.
bool decode_unchanged(const std::string& bytes, cv::Mat& decoded, std::string& error) {
  PngHeader header;
  return check_header(bytes, header, error) &&
         decode_into(bytes, cv::IMREAD_UNCHANGED, decoded, error);
}

}  // namespace

std::string capture_size_error(long long width, long long height) {
  if (width <= kMaxCaptureSide && height <= kMaxCaptureSide && width * height <= kMaxCapturePixels)
    return {};
  return "截图尺寸 " + std::to_string(width) + "x" + std::to_string(height) +
         " 超出上限（每边至多 " + std::to_string(kMaxCaptureSide) + "，共至多 " +
         std::to_string(kMaxCapturePixels) + " 像素）";
}

std::string undo_line_end_translation(std::string bytes) {
  if (!starts_with(bytes, kTranslatedSignature))
    return bytes;
  std::string restored;
  restored.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
      continue;
    restored.push_back(bytes[i]);
  }
  return restored;
}

std::optional<CapturedImage> decode_capture(const std::string& bytes, std::string& error) {
  cv::Mat decoded;
  if (!decode_unchanged(bytes, decoded, error))
    return std::nullopt;
  CapturedImage image;
  switch (decoded.channels()) {
    case 4:
      cv::cvtColor(decoded, image.pixels, cv::COLOR_BGRA2RGBA);
      break;
    case 3:
      cv::cvtColor(decoded, image.pixels, cv::COLOR_BGR2RGB);
      break;
    case 1:
      cv::cvtColor(decoded, image.pixels, cv::COLOR_GRAY2RGB);
      break;
    default:
      error = "不支持的截图通道数: " + std::to_string(decoded.channels());
      return std::nullopt;
  }
  return image;
}

std::optional<cv::Mat> decode_capture_frame(const std::string& bytes, std::string& error) {
  PngHeader header;
  if (!check_header(bytes, header, error))
    return std::nullopt;
  cv::Mat& target = thread_cache<struct PngTarget, cv::Mat>();
  reclaim(target);
  // 8-bit RGB and RGBA (what screencap writes): libpng itself drops the alpha
  // and swaps to BGR while it decodes. Other layouts take the long way, whose
  // depth reduction and grey expansion the short one would not match.
  if (header.bit_depth == 8 && (header.colour_type == 2 || header.colour_type == 6)) {
    if (!decode_into(bytes, cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION, target, error))
      return std::nullopt;
    return target;
  }
  cv::Mat decoded;
  if (!decode_into(bytes, cv::IMREAD_UNCHANGED, decoded, error))
    return std::nullopt;
  switch (decoded.channels()) {
    case 4:
      cv::cvtColor(decoded, target, cv::COLOR_BGRA2BGR);
      return target;
    case 3:
      return decoded;
    case 1:
      cv::cvtColor(decoded, target, cv::COLOR_GRAY2BGR);
      return target;
    default:
      error = "不支持的截图通道数: " + std::to_string(decoded.channels());
      return std::nullopt;
  }
}

}  // namespace quillet
