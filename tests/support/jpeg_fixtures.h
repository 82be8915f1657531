#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

namespace quillet::testing {

// A real 16x16 JPEG whose frame header is changed to declare `width` x
// `height` (the decoder fills what the scan lacks).
inline std::string jpeg_declaring(std::uint16_t width, std::uint16_t height) {
  cv::Mat image(16, 16, CV_8UC3, cv::Scalar(40, 120, 200));
  std::vector<unsigned char> encoded;
  cv::imencode(".jpg", image, encoded);
  std::string bytes(encoded.begin(), encoded.end());
  for (std::size_t at = 2; at + 9 <= bytes.size(); ++at) {
    if (static_cast<unsigned char>(bytes[at]) == 0xFF &&
        (static_cast<unsigned char>(bytes[at + 1]) & 0xFE) == 0xC0) {  // SOF0 or SOF1
      bytes[at + 5] = static_cast<char>(height >> 8);
      bytes[at + 6] = static_cast<char>(height & 0xFF);
      bytes[at + 7] = static_cast<char>(width >> 8);
      bytes[at + 8] = static_cast<char>(width & 0xFF);
      break;
    }
  }
  return bytes;
}

// A JPEG that shows a naive segment walker one size and the decoder
// another: after the start of image comes FF 00, a stuffed byte the
// decoder scans past, but a walker that reads a length there jumps over the
// real picture (declaring `width` x `height`) onto a 1x1 frame header put
// after its end.
inline std::string lying_jpeg(std::uint16_t width, std::uint16_t height) {
  const std::string real = jpeg_declaring(width, height);
  const std::string body = real.substr(2);  // from its first segment to its end
  const std::size_t length = body.size() + 2;
  std::string bytes = "\xFF\xD8\xFF";
  bytes += '\0';
  bytes += static_cast<char>(length >> 8);
  bytes += static_cast<char>(length & 0xFF);
  bytes += body;
  const unsigned char one_by_one[] = {0xFF, 0xC0, 0, 11, 8, 0, 1, 0, 1, 1, 1, 0x11, 0};
  bytes.append(reinterpret_cast<const char*>(one_by_one), sizeof one_by_one);
  return bytes;
}

}  // namespace quillet::testing
