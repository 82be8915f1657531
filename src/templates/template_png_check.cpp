#include "templates/template_png_check.h"

#include <cstdint>
#include <vector>

#include <opencv2/imgcodecs.hpp>

namespace quillet {

namespace {

constexpr int kMaxWidth = 1280;
constexpr int kMaxHeight = 720;

std::uint32_t big_endian(const std::string& bytes, size_t at) {
  return (std::uint32_t(static_cast<unsigned char>(bytes[at])) << 24) |
         (std::uint32_t(static_cast<unsigned char>(bytes[at + 1])) << 16) |
         (std::uint32_t(static_cast<unsigned char>(bytes[at + 2])) << 8) |
         std::uint32_t(static_cast<unsigned char>(bytes[at + 3]));
}

}  // namespace

std::string template_png_problem(const std::string& bytes) {
  static const std::string signature("\x89PNG\r\n\x1a\n", 8);
  // Signature, then the header chunk: length 13, "IHDR", width, height,
  // bit depth, colour type, ...
  if (bytes.size() < 33 || bytes.compare(0, 8, signature) != 0)
    return "不是 PNG 图像";
  if (big_endian(bytes, 8) != 13 || bytes.compare(12, 4, "IHDR") != 0)
    return "PNG 文件头损坏";
  const std::uint32_t width = big_endian(bytes, 16);
  const std::uint32_t height = big_endian(bytes, 20);
  const int depth = static_cast<unsigned char>(bytes[24]);
  const int colour = static_cast<unsigned char>(bytes[25]);
  if (width == 0 || height == 0 || width > kMaxWidth || height > kMaxHeight) {
    return "图像尺寸 " + std::to_string(width) + "×" + std::to_string(height) + " 超出 1280×720";
  }
  if (depth != 8)
    return "只接受 8 位图像（此图为 " + std::to_string(depth) + " 位）";
  if (colour != 2 && colour != 6)
    return colour == 3 ? "只接受 RGB 或 RGBA 图像（此图为调色板图像）"
                       : "只接受 RGB 或 RGBA 图像（此图为灰度图像）";
  cv::Mat decoded;
  try {
    decoded = cv::imdecode(std::vector<uchar>(bytes.begin(), bytes.end()), cv::IMREAD_UNCHANGED);
  } catch (const cv::Exception&) {
    decoded.release();
  }
  if (decoded.empty())
    return "PNG 图像无法解码";
  if (decoded.cols != static_cast<int>(width) || decoded.rows != static_cast<int>(height) ||
      decoded.depth() != CV_8U || (decoded.channels() != 3 && decoded.channels() != 4))
    return "PNG 图像解码结果与文件头不符";
  return {};
}

}  // namespace quillet
