// Decoding a capture straight into a frame against the long way round, and
// hostile PNG headers refused before anything is decoded.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "adb/png_decode.h"
#include "adb/screenshot.h"
#include "image_recognition/image_conversion.h"
#include "support/fake_runner.h"
#include "support/mat_compare.h"
#include "support/png_fixtures.h"
#include "support/print_capture.h"

namespace quillet {
namespace {

using testing::bit_equal;

struct LayoutCase {
  const char* name;
  int type;  // what is encoded (OpenCV writes BGR(A) as RGB(A), 16-bit as 16-bit)
};

class StraightDecodeTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(StraightDecodeTest, SamePixelsAsTheLongWay) {
  cv::Mat image = testing::noise_image(331, 187, CV_MAT_CN(GetParam().type), 21);
  cv::GaussianBlur(image, image, cv::Size(0, 0), 1.5);
  if (CV_MAT_DEPTH(GetParam().type) == CV_16U)
    image.convertTo(image, CV_16U, 257.0 * 0.999, 97);  // not a multiple of 257
  const std::string png = testing::encode_png(image);
  std::string long_error, straight_error;
  auto long_way = pil_to_cv2(decode_capture(png, long_error));
  auto straight = decode_capture_frame(png, straight_error);
  ASSERT_TRUE(long_way) << long_error;
  ASSERT_TRUE(straight) << straight_error;
  EXPECT_EQ(straight->type(), CV_8UC3);
  EXPECT_TRUE(bit_equal(*straight, *long_way));
}

INSTANTIATE_TEST_SUITE_P(Layouts, StraightDecodeTest,
                         ::testing::Values(LayoutCase{"Rgba", CV_8UC4}, LayoutCase{"Rgb", CV_8UC3},
                                           LayoutCase{"Grey", CV_8UC1},
                                           LayoutCase{"Rgba16", CV_16UC4},
                                           LayoutCase{"Grey16", CV_16UC1}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(StraightDecodeTest, KeptFrameIsNotOverwrittenByTheNext) {
  const std::string first_png = testing::encode_png(testing::noise_image(64, 48, 4, 1));
  const std::string second_png = testing::encode_png(testing::noise_image(64, 48, 4, 2));
  std::string error;
  auto first = decode_capture_frame(first_png, error);
  const cv::Mat copy = first->clone();
  auto second = decode_capture_frame(second_png, error);
  EXPECT_TRUE(bit_equal(*first, copy));
  EXPECT_FALSE(bit_equal(*first, *second));
}

uint32_t crc32_of(const std::string& bytes) {
  uint32_t crc = 0xffffffffu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A small real PNG whose header is made to declare any size, with the
// header's checksum made good again (the rows are never reached).
std::string png_declaring(uint32_t width, uint32_t height) {
  std::string png = testing::encode_png(testing::noise_image(4, 4, 4, 9));
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  const uint32_t crc = crc32_of(png.substr(12, 17));
  for (int i = 0; i < 4; ++i)
    png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  return png;
}

struct SizeCase {
  uint32_t width, height;
  bool refused;
};

class CaptureSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(CaptureSizeTest, HugeScreensAreRefusedFromTheHeader) {
  const SizeCase& c = GetParam();
  const std::string png = png_declaring(c.width, c.height);
  for (bool straight : {false, true}) {
    std::string error;
    const bool decoded = straight ? decode_capture_frame(png, error).has_value()
                                  : decode_capture(png, error).has_value();
    EXPECT_FALSE(decoded && c.refused);
    EXPECT_EQ(error.rfind("截图尺寸 ", 0) == 0, c.refused) << error;
  }
}

INSTANTIATE_TEST_SUITE_P(Declared, CaptureSizeTest,
                         ::testing::Values(SizeCase{20000, 20000, true}, SizeCase{8193, 100, true},
                                           SizeCase{100, 8193, true}, SizeCase{8192, 8192, true},
                                           SizeCase{0xffffffffu, 1, true},
                                           SizeCase{8192, 4608, false},
                                           SizeCase{1280, 720, false}));

TEST(CaptureSizeTest, CaptureOfAHugeScreenPrintsItsFailureLine) {
  auto runner = std::make_shared<testing::FakeRunner>();
  runner->fallback = testing::FakeRunner::exited(0, png_declaring(20000, 20000));
  Screenshot shot("adb", std::string("dev"), {}, Runtime{runner, std::make_shared<SystemClock>()});
  testing::PrintCapture printed;
  EXPECT_FALSE(shot.capture_frame());
  EXPECT_FALSE(shot.capture_to_memory());
  const std::string line =
      "捕获截图失败: 截图尺寸 20000x20000 超出上限（每边至多 8192，共至多 37748736 像素）";
  EXPECT_EQ(printed.lines(), (std::vector<std::string>{line, line}));
}

}  // namespace
}  // namespace quillet
