// Raw screencap output (header, then RGBA rows) against the PNG of the same
// screen, and the raw captures that are refused.
#include "adb/raw_capture.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <opencv2/imgproc.hpp>

#include "adb/png_decode.h"
#include "support/mat_compare.h"
#include "support/png_fixtures.h"

namespace quillet {
namespace {

using testing::bit_equal;

std::string header_of(uint32_t width, uint32_t height, uint32_t format, int header_bytes) {
  const uint32_t words[4] = {width, height, format, 0};
  std::string header;
  for (int i = 0; i < header_bytes / 4; ++i)
    for (int shift = 0; shift < 32; shift += 8)
      header.push_back(static_cast<char>(words[i] >> shift & 0xff));
  return header;
}

// What screencap writes for a BGRA screen.
std::string raw_of(const cv::Mat& bgra, int header_bytes, uint32_t format = 1) {
  cv::Mat rgba;
  cv::cvtColor(bgra, rgba, cv::COLOR_BGRA2RGBA);
  return header_of(rgba.cols, rgba.rows, format, header_bytes) +
         std::string(reinterpret_cast<const char*>(rgba.data), rgba.total() * 4);
}

class RawCaptureTest : public ::testing::TestWithParam<int> {};

TEST_P(RawCaptureTest, SamePixelsAsThePngOfTheSameScreen) {
  const cv::Mat screen = testing::noise_image(97, 61, 4, 5);
  const std::string png = testing::encode_png(screen);
  const std::string raw = raw_of(screen, GetParam());
  std::string error;
  auto from_png = decode_capture(png, error);
  auto from_raw = decode_raw_capture(raw, error);
  ASSERT_TRUE(from_png && from_raw) << error;
  EXPECT_TRUE(bit_equal(from_raw->pixels, from_png->pixels));
  auto png_frame = decode_capture_frame(png, error);
  ASSERT_TRUE(png_frame) << error;
  const cv::Mat png_pixels = png_frame->clone();
  auto raw_frame = decode_raw_capture_frame(raw, error);
  ASSERT_TRUE(raw_frame) << error;
  EXPECT_TRUE(bit_equal(*raw_frame, png_pixels));
}

INSTANTIATE_TEST_SUITE_P(Headers, RawCaptureTest, ::testing::Values(12, 16),
                         [](const auto& header) { return std::to_string(header.param) + "Bytes"; });

TEST(RawCaptureTest, BrokenCapturesAreRefusedWithTheirReason) {
  const cv::Mat screen = testing::noise_image(8, 4, 4, 9);
  const std::string raw = raw_of(screen, 16);
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;
  };
  const Case cases[] = {
      {"no header", std::string(11, '\0'), "原始截图不足 12 字节，缺少图像头（收到 11 字节）"},
      {"rows cut short", raw.substr(0, raw.size() - 1),
       "原始截图长度 143 字节与图像头 8x4 不符（应为 140 或 144 字节）"},
      {"a byte too many", raw + 'x',
       "原始截图长度 145 字节与图像头 8x4 不符（应为 140 或 144 字节）"},
      {"another pixel format", raw_of(screen, 16, 2),
       "原始截图格式 2 不受支持（只接受 1 = RGBA_8888）"},
      {"beyond the size rule", header_of(9000, 100, 1, 16),
       "截图尺寸 9000x100 超出上限（每边至多 8192，共至多 37748736 像素）"},
      {"an empty screen", header_of(0, 0, 1, 12),
       "原始截图长度 12 字节与图像头 0x0 不符（应为 12 或 16 字节）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string image_error, frame_error;
    EXPECT_FALSE(decode_raw_capture(c.bytes, image_error));
    EXPECT_FALSE(decode_raw_capture_frame(c.bytes, frame_error));
    EXPECT_EQ(image_error, c.error);
    EXPECT_EQ(frame_error, c.error);
  }
}

}  // namespace
}  // namespace quillet
