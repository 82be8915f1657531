#include "image_recognition/template_loader.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "adb/png_decode.h"

namespace quillet {

namespace {

// The colour type byte of a PNG's header chunk: 0 grey, 2 RGB, 3 palette,
// 4 grey with alpha, 6 RGBA. Gives -1 for a file that is not a PNG.
int png_colour_type(const std::vector<char>& bytes) {
  if (bytes.size() < 26 || std::string(bytes.begin(), bytes.begin() + 8) != kPngSignature) {
    return -1;
  }
  return static_cast<unsigned char>(bytes[25]);
}

const char* colour_type_name(int type) {
  switch (type) {
    case 0:
      return "灰度";
    case 3:
      return "调色板";
    case 4:
      return "带透明通道的灰度";
    default:
      return "未知";
  }
}

}  // namespace

std::optional<cv::Mat> read_template_file(const std::string& path, std::string& error) {
  std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
  if (!file) {
    error = "无法读取模板文件 " + path;
    return std::nullopt;
  }
  // Read whole by its size: every search reads its template anew, and a
  // character at a time that cost more than the decoding.
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  file.seekg(0, std::ios::beg);
  std::vector<char> bytes(size > 0 ? static_cast<size_t>(size) : 0);
  if (!file || !file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    error = "无法读取模板文件 " + path;
    return std::nullopt;
  }
  const int colour_type = png_colour_type(bytes);
  if (colour_type != -1 && colour_type != 2 && colour_type != 6) {
    error = std::string("不支持的图像模式（") + colour_type_name(colour_type) + "）: " + path;
    return std::nullopt;
  }
  cv::Mat decoded;
  try {
    decoded = cv::imdecode(bytes, cv::IMREAD_UNCHANGED);
  } catch (const cv::Exception& failure) {
    error = "无法解码模板文件 " + path + ": " + failure.what();
    return std::nullopt;
  }
  if (decoded.empty()) {
    error = "无法解码模板文件 " + path;
    return std::nullopt;
  }
  if (decoded.depth() != CV_8U)
    decoded.convertTo(decoded, CV_8U, 1.0 / 257.0);
  if (decoded.channels() == 3)
    return decoded;
  if (decoded.channels() == 4) {
    cv::Mat bgr;
    cv::cvtColor(decoded, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
  }
  error = "不支持的图像通道数 " + std::to_string(decoded.channels()) + ": " + path;
  return std::nullopt;
}

}  // namespace quillet
