#include "adb/png_decode.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace quillet {

namespace {

const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);
const std::string kTranslatedSignature("\x89PNG\r\r\n\x1a\r\n", 10);

bool starts_with(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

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
  if (bytes.empty()) {
    error = "截图数据为空";
    return std::nullopt;
  }
  if (!starts_with(bytes, kPngSignature)) {
    error = "截图数据不是PNG图像";
    return std::nullopt;
  }
  // Decode straight from the output buffer; no copy of the bytes.
  const cv::Mat encoded(1, static_cast<int>(bytes.size()), CV_8UC1,
                        const_cast<char*>(bytes.data()));
  cv::Mat decoded;
  try {
    decoded = cv::imdecode(encoded, cv::IMREAD_UNCHANGED);
  } catch (const cv::Exception& failure) {
    error = std::string("PNG解码失败: ") + failure.what();
    return std::nullopt;
  }
  if (decoded.empty()) {
    error = "PNG解码失败";
    return std::nullopt;
  }
  if (decoded.depth() != CV_8U)
    decoded.convertTo(decoded, CV_8U, 1.0 / 257.0);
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

}  // namespace quillet
