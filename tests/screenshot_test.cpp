#include "adb/screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/imgproc.hpp>

#include "adb/png_decode.h"
#include "image_recognition/image_conversion.h"
#include "support/fake_runner.h"
#include "support/png_fixtures.h"
#include "support/print_capture.h"

namespace quillet {
namespace {

using testing::FakeRunner;
using testing::PrintCapture;

const char* const kCapture = "adb -s dev shell screencap -p";

struct ScreenshotFixture {
  std::shared_ptr<FakeRunner> runner = std::make_shared<FakeRunner>();
  Runtime runtime{runner, std::make_shared<SystemClock>()};
  Screenshot shot{"adb", std::string("dev"), {}, runtime};
};

// Applies what a transport that turns LF into CR LF does to binary output.
std::string translate_line_ends(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

// A PNG whose compressed data holds CR LF somewhere after its signature.
std::string png_with_crlf_inside(cv::Mat& image) {
  for (unsigned seed = 1;; ++seed) {
    image = testing::noise_image(64, 48, 4, seed);
    std::string png = testing::encode_png(image);
    if (png.find("\r\n", 8) != std::string::npos)
      return png;
  }
}

bool same_screen_pixels(const cv::Mat& a, const cv::Mat& b) {
  return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

TEST(ScreenshotTest, CaptureToMemoryGivesRgbaOfTheDevicePng) {
  ScreenshotFixture f;
  cv::Mat bgra = testing::noise_image(32, 16, 4, 7);
  f.runner->answer(kCapture, FakeRunner::exited(0, testing::encode_png(bgra)));
  auto image = f.shot.capture_to_memory();
  ASSERT_TRUE(image);
  cv::Mat expected;
  cv::cvtColor(bgra, expected, cv::COLOR_BGRA2RGBA);
  EXPECT_TRUE(same_screen_pixels(image->pixels, expected));
  EXPECT_EQ(f.runner->joined_calls(), std::vector<std::string>{kCapture});

  auto frame = pil_to_cv2(image);
  ASSERT_TRUE(frame);
  cv::Mat bgr;
  cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
  EXPECT_TRUE(same_screen_pixels(*frame, bgr));
  cv::Mat rgb;
  cv::cvtColor(bgra, rgb, cv::COLOR_BGRA2RGB);
  EXPECT_TRUE(same_screen_pixels(cv2_to_pil(frame)->pixels, rgb));
  EXPECT_FALSE(pil_to_cv2(std::nullopt));
  EXPECT_FALSE(cv2_to_pil(std::nullopt));
}

TEST(ScreenshotTest, UntranslatedPngHoldingCrLfDecodesAsItCame) {
  ScreenshotFixture f;
  cv::Mat bgra;
  std::string png = png_with_crlf_inside(bgra);
  f.runner->answer(kCapture, FakeRunner::exited(0, png));
  auto image = f.shot.capture_to_memory();
  ASSERT_TRUE(image);
  cv::Mat expected;
  cv::cvtColor(bgra, expected, cv::COLOR_BGRA2RGBA);
  EXPECT_TRUE(same_screen_pixels(image->pixels, expected));
}

TEST(ScreenshotTest, TranslatedPngIsRestored) {
  ScreenshotFixture f;
  cv::Mat bgra;
  std::string png = png_with_crlf_inside(bgra);
  f.runner->answer(kCapture, FakeRunner::exited(0, translate_line_ends(png)));
  auto image = f.shot.capture_to_memory();
  ASSERT_TRUE(image);
  cv::Mat expected;
  cv::cvtColor(bgra, expected, cv::COLOR_BGRA2RGBA);
  EXPECT_TRUE(same_screen_pixels(image->pixels, expected));
}

TEST(ScreenshotTest, FailuresGiveNothingWithOneLine) {
  struct Case {
    const char* name;
    ProcessResult answer;
    std::string line;
  };
  std::string truncated = testing::encode_png(testing::noise_image(40, 40, 3, 3));
  truncated.resize(truncated.size() / 2);
  std::vector<Case> cases = {
      {"nonzero", FakeRunner::exited(1, "", "error: device offline"),
       "捕获截图失败: 命令返回非零退出码 1: error: device offline"},
      {"damaged", FakeRunner::exited(0, truncated), "捕获截图失败: PNG解码失败"},
      {"garbage", FakeRunner::exited(0, "not an image at all"),
       "捕获截图失败: 截图数据不是PNG图像"},
      {"empty", FakeRunner::exited(0, ""), "捕获截图失败: 截图数据为空"},
      {"not_started", FakeRunner::not_started(),
       "捕获截图失败: 无法启动 adb: No such file or directory"},
      {"timed_out", FakeRunner::timed_out(30), "捕获截图失败: 命令超时，30 秒后已终止"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenshotFixture f;
    f.runner->fallback = c.answer;
    PrintCapture printed;
    EXPECT_FALSE(f.shot.capture_to_memory());
    auto lines = printed.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << lines[0];
  }
}

TEST(ScreenshotTest, EmptyPathFallsBackToAdbForMemoryButNotForFile) {
  auto runner = std::make_shared<FakeRunner>();
  runner->handler = [](const std::vector<std::string>& argv) {
    return argv.front().empty()
               ? FakeRunner::not_started("没有可执行的程序")
               : FakeRunner::exited(0, testing::encode_png(testing::noise_image(4, 4, 3, 1)));
  };
  Screenshot shot("", std::nullopt, {}, Runtime{runner, std::make_shared<SystemClock>()});
  PrintCapture printed;
  EXPECT_FALSE(shot.capture());
  EXPECT_TRUE(shot.capture_to_memory());
  EXPECT_EQ(shot.adb_path, "adb");
  EXPECT_EQ(runner->calls.front().front(), "");
  EXPECT_EQ(runner->calls.back(), (std::vector<std::string>{"adb", "shell", "screencap", "-p"}));
}

TEST(ScreenshotTest, MissingAdbFileIsReplacedByBareAdb) {
  ScreenshotFixture f;
  f.shot.adb_path = "/no/such/dir/adb.exe";
  f.runner->fallback = FakeRunner::exited(1);
  PrintCapture printed;
  f.shot.capture_to_memory();
  EXPECT_EQ(f.runner->calls.front().front(), "adb");
}

TEST(ScreenshotTest, FileCaptureRunsCapturePullAndRemove) {
  ScreenshotFixture f;
  EXPECT_EQ(f.shot.capture("out.png"), std::string("out.png"));
  EXPECT_EQ(f.runner->joined_calls(),
            (std::vector<std::string>{"adb -s dev shell screencap -p /sdcard/screenshot.png",
                                      "adb -s dev pull /sdcard/screenshot.png out.png",
                                      "adb -s dev shell rm /sdcard/screenshot.png"}));
}

TEST(ScreenshotTest, FileCaptureWithoutPathNamesDefaultFileAndRemovesAfterFailedPull) {
  ScreenshotFixture f;
  f.runner->answer("adb -s dev pull /sdcard/screenshot.png",
                   FakeRunner::exited(1, "", "remote object does not exist"));
  PrintCapture printed;
  EXPECT_FALSE(f.shot.capture());
  EXPECT_EQ(f.runner->joined_calls().back(), "adb -s dev shell rm /sdcard/screenshot.png");
  EXPECT_TRUE(printed.contains("捕获截图失败: 命令返回非零退出码 1: remote object does not exist"));

  ScreenshotFixture g;
  EXPECT_EQ(g.shot.capture(), std::string("screenshot.png"));
  EXPECT_EQ(g.runner->joined_calls()[1], "adb -s dev pull /sdcard/screenshot.png");
}

TEST(ScreenshotTest, NoSerialMeansNoDeviceSwitch) {
  auto runner = std::make_shared<FakeRunner>();
  runner->fallback = FakeRunner::exited(1);
  Screenshot shot("adb", std::string(""), {}, Runtime{runner, std::make_shared<SystemClock>()});
  PrintCapture printed;
  shot.capture_to_memory();
  EXPECT_EQ(runner->joined_calls(), std::vector<std::string>{"adb shell screencap -p"});
}

}  // namespace
}  // namespace quillet
