#include "image_recognition/image_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <opencv2/imgcodecs.hpp>

namespace quillet {

cv::Mat read_image_file(const std::string& path, int flags) {
  std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
  if (!file)
    return {};
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                         std::istreambuf_iterator<char>());
  if (bytes.empty())
    return {};
  try {
    return cv::imdecode(bytes, flags);
  } catch (const cv::Exception&) {
    return {};
  }
}

}  // namespace quillet
