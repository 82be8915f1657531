#include "image_recognition/image_recognizer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "support/png_fixtures.h"
#include "support/print_capture.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using testing::PrintCapture;

// A template directory in the temp folder, removed afterwards.
class RecognizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("quillet-rec-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write(const std::string& name, const cv::Mat& image) {
    ASSERT_TRUE(cv::imwrite((dir_ / name).string(), image));
  }

  // A smooth, textured background so that correlations away from the pasted
  // template stay low.
  static cv::Mat background(int width, int height) {
    cv::Mat frame = testing::noise_image(width, height, 3, 99);
    cv::GaussianBlur(frame, frame, cv::Size(0, 0), 3);
    return frame;
  }

  fs::path dir_;
};

TEST_F(RecognizerTest, ExactMatchGivesGeometryAndFullConfidence) {
  cv::Mat templ = testing::noise_image(41, 21, 3, 5);
  write("t.png", templ);
  cv::Mat frame = background(400, 300);
  templ.copyTo(frame(cv::Rect(100, 200, 41, 21)));
  ImageRecognizer recognizer(dir_.string());
  auto match = recognizer.recognize(frame, "t.png", 0.7);
  ASSERT_TRUE(match);
  EXPECT_TRUE(match->found);
  EXPECT_EQ(match->top_left, cv::Point(100, 200));
  EXPECT_EQ(match->center, cv::Point(120, 210));
  EXPECT_EQ(match->bottom_right, cv::Point(141, 221));
  EXPECT_NEAR(match->confidence, 1.0, 1e-4);
}

TEST_F(RecognizerTest, ThresholdIsInclusiveOfTheScoreOnly) {
  // Blend the template with noise until its best score sits just below 0.7.
  cv::Mat templ = testing::noise_image(30, 30, 3, 6);
  cv::Mat frame = background(200, 200);
  ImageRecognizer recognizer(dir_.string());
  cv::Mat noise = testing::noise_image(30, 30, 3, 7);
  double score = 0;
  for (double weight = 1.0; weight > 0.3; weight -= 0.005) {
    cv::Mat patch;
    cv::addWeighted(templ, weight, noise, 1.0 - weight, 0, patch);
    patch.copyTo(frame(cv::Rect(50, 60, 30, 30)));
    auto best = recognizer.match_template(frame, templ, -1.0);
    score = best->confidence;
    if (score < 0.7)
      break;
  }
  ASSERT_LT(score, 0.7);
  EXPECT_FALSE(recognizer.match_template(frame, templ, 0.7));
  EXPECT_TRUE(recognizer.match_template(frame, templ, score - 1e-6));
}

TEST_F(RecognizerTest, RecognizeAllGivesBothCopiesBestFirstWithNeighbours) {
  cv::Mat templ = background(24, 24);
  write("t.png", templ);
  cv::Mat frame = background(300, 200);
  templ.copyTo(frame(cv::Rect(20, 30, 24, 24)));
  cv::Mat weaker;
  cv::addWeighted(templ, 0.8, background(24, 24) - cv::Scalar(30, 30, 30), 0.2, 0, weaker);
  weaker.copyTo(frame(cv::Rect(200, 120, 24, 24)));
  ImageRecognizer recognizer(dir_.string());
  auto all = recognizer.recognize_all(frame, "t.png", 0.8);
  ASSERT_GT(all.size(), 2u);
  EXPECT_EQ(all[0].top_left, cv::Point(20, 30));
  for (size_t i = 1; i < all.size(); ++i)
    EXPECT_LE(all[i].confidence, all[i - 1].confidence);
  auto near = [](const MatchResult& m, cv::Point p) {
    return std::abs(m.top_left.x - p.x) <= 3 && std::abs(m.top_left.y - p.y) <= 3;
  };
  size_t first_cluster = 0, second_cluster = 0;
  bool second_exact = false;
  for (const auto& m : all) {
    first_cluster += near(m, {20, 30});
    second_cluster += near(m, {200, 120});
    second_exact |= m.top_left == cv::Point(200, 120);
    EXPECT_TRUE(near(m, {20, 30}) || near(m, {200, 120}));
  }
  EXPECT_TRUE(second_exact);
  EXPECT_GT(first_cluster, 1u);
  EXPECT_GT(second_cluster, 1u);
  EXPECT_TRUE(recognizer.recognize_all(frame, "missing.png").empty());
}

TEST_F(RecognizerTest, EqualScoresKeepRowMajorOrder) {
  cv::Mat templ = testing::noise_image(10, 10, 3, 12);
  write("t.png", templ);
  cv::Mat frame(60, 60, CV_8UC3, cv::Scalar(0, 0, 0));
  templ.copyTo(frame(cv::Rect(40, 5, 10, 10)));
  templ.copyTo(frame(cv::Rect(5, 40, 10, 10)));
  ImageRecognizer recognizer(dir_.string());
  auto all = recognizer.recognize_all(frame, "t.png", 0.999);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].top_left, cv::Point(40, 5));
  EXPECT_EQ(recognizer.recognize(frame, "t.png", 0.999)->top_left, cv::Point(40, 5));
}

TEST_F(RecognizerTest, RgbaTemplateMatchesOnColoursUnderTransparency) {
  cv::Mat bgr = testing::noise_image(20, 20, 3, 13);
  cv::Mat bgra;
  cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x)
      bgra.at<cv::Vec4b>(y, x)[3] = 0;  // transparent corner
  write("rgba.png", bgra);
  cv::Mat frame = background(120, 80);
  bgr.copyTo(frame(cv::Rect(70, 30, 20, 20)));
  ImageRecognizer recognizer(dir_.string());
  auto loaded = recognizer.load_template("rgba.png");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->channels(), 3);
  auto match = recognizer.recognize(frame, "rgba.png");
  ASSERT_TRUE(match);
  EXPECT_EQ(match->top_left, cv::Point(70, 30));
  EXPECT_NEAR(match->confidence, 1.0, 1e-4);
}

TEST_F(RecognizerTest, UnsupportedLayoutsAndMissingFilesFailWithOneLinePerCall) {
  cv::Mat grey = testing::noise_image(8, 8, 1, 1);
  write("grey.png", grey);
  cv::Mat grey_alpha(8, 8, CV_8UC2, cv::Scalar(10, 255));
  // OpenCV writes no grey-with-alpha PNG; a palette image neither, so both are
  // written by hand from a valid header.
  auto patch_colour_type = [&](const std::string& name, unsigned char type) {
    std::string png = testing::encode_png(testing::noise_image(8, 8, 3, 2));
    png[25] = static_cast<char>(type);
    std::ofstream((dir_ / name).string(), std::ios::binary) << png;
  };
  patch_colour_type("palette.png", 3);
  patch_colour_type("grey_alpha.png", 4);
  ImageRecognizer recognizer(dir_.string());
  cv::Mat frame = background(50, 50);
  for (const char* name : {"grey.png", "palette.png", "grey_alpha.png", "missing.png"}) {
    PrintCapture printed;
    EXPECT_FALSE(recognizer.recognize(frame, name));
    EXPECT_FALSE(recognizer.recognize(frame, name));
    EXPECT_EQ(printed.count_prefix("加载模板失败: "), 2u) << name;
    EXPECT_EQ(printed.lines().size(), 2u);
  }
}

TEST_F(RecognizerTest, TemplateLargerThanImageRaises) {
  write("big.png", testing::noise_image(60, 10, 3, 3));
  ImageRecognizer recognizer(dir_.string());
  cv::Mat frame = background(50, 50);
  EXPECT_THROW(recognizer.recognize(frame, "big.png"), TemplateTooLarge);
  EXPECT_THROW(recognizer.recognize_all(frame, "big.png"), TemplateTooLarge);
  EXPECT_FALSE(recognizer.recognize(std::nullopt, "big.png"));
}

TEST_F(RecognizerTest, ReplacedFileTakesEffectAtNextCall) {
  cv::Mat a = testing::noise_image(16, 16, 3, 21), b = testing::noise_image(16, 16, 3, 22);
  cv::Mat frame = background(100, 100);
  a.copyTo(frame(cv::Rect(10, 10, 16, 16)));
  b.copyTo(frame(cv::Rect(60, 60, 16, 16)));
  ImageRecognizer recognizer(dir_.string());
  write("t.png", a);
  EXPECT_EQ(recognizer.recognize(frame, "t.png")->top_left, cv::Point(10, 10));
  write("t.png", b);
  EXPECT_EQ(recognizer.recognize(frame, "t.png")->top_left, cv::Point(60, 60));
}

TEST(RecognizerDirTest, RelativeDirectoryResolvesUnderResourceRoot) {
  ImageRecognizer recognizer("assets/templates/jjc");
  EXPECT_TRUE(fs::path(recognizer.template_dir()).is_absolute());
  EXPECT_EQ(fs::path(recognizer.template_dir()).filename(), "jjc");
  EXPECT_EQ(ImageRecognizer("/abs/t").template_dir(), "/abs/t");
}

}  // namespace
}  // namespace quillet
