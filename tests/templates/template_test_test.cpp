#include "image_recognition/template_test.h"

#include <gtest/gtest.h>

#include <set>

#include <opencv2/imgproc.hpp>

#include "support/png_fixtures.h"

namespace quillet {
namespace {

// A blurred background, so that only pasted copies correlate highly.
cv::Mat quiet_frame() {
  cv::Mat frame = testing::noise_image(320, 180, 3, 5);
  cv::GaussianBlur(frame, frame, cv::Size(0, 0), 4);
  return frame;
}

struct Pasted {
  cv::Mat frame = quiet_frame();
  cv::Mat templ = testing::noise_image(20, 16, 3, 6);
  Pasted& at(int x, int y) {
    templ.copyTo(frame(cv::Rect(x, y, templ.cols, templ.rows)));
    return *this;
  }
};

TEST(TemplateTestOnAFrame, OneCopyIsFoundAtItsBoxWithNoRival) {
  Pasted scene;
  scene.at(100, 50);
  const TemplateTest test = test_template(scene.frame, scene.templ, 0.8);
  EXPECT_TRUE(test.found);
  EXPECT_NEAR(test.score, 1.0, 1e-4);
  EXPECT_EQ(test.box, cv::Rect(100, 50, 20, 16));
  EXPECT_EQ(test.threshold, 0.8);
  EXPECT_FALSE(test.rival) << "the neighbours of the best place overlap it";
  EXPECT_TRUE(test.error.empty());
}

TEST(TemplateTestOnAFrame, ASecondPlaceAtTheThresholdIsARival) {
  Pasted scene;
  scene.at(30, 20).at(250, 140);
  const TemplateTest test = test_template(scene.frame, scene.templ, 0.8);
  ASSERT_TRUE(test.found);
  ASSERT_TRUE(test.rival);
  const std::set<std::pair<int, int>> places = {{test.box.x, test.box.y},
                                                {test.rival->x, test.rival->y}};
  EXPECT_EQ(places, (std::set<std::pair<int, int>>{{30, 20}, {250, 140}}));
  EXPECT_GE(test.rival_score, 0.8);
  EXPECT_EQ((test.box & *test.rival).area(), 0);
}

TEST(TemplateTestOnAFrame, TheRegionLimitsTheSearchAndBoxesAreInFrameCoordinates) {
  Pasted scene;
  scene.at(30, 20).at(250, 140);
  const TemplateTest test =
      test_template(scene.frame, scene.templ, 0.8, cv::Rect(200, 100, 120, 80));
  ASSERT_TRUE(test.found);
  EXPECT_EQ(test.box, cv::Rect(250, 140, 20, 16));
  EXPECT_FALSE(test.rival) << "the other copy lies outside the region";
}

TEST(TemplateTestOnAFrame, BelowTheThresholdIsReportedWithItsScore) {
  Pasted scene;
  const TemplateTest test = test_template(scene.frame, scene.templ, 0.8);
  EXPECT_FALSE(test.found);
  EXPECT_LT(test.score, 0.8);
  EXPECT_TRUE(test.error.empty());
}

TEST(TemplateTestOnAFrame, ATemplateLargerThanTheSearchedPlaceOrNothingIsAnError) {
  Pasted scene;
  EXPECT_FALSE(test_template(scene.frame, scene.templ, 0.8, cv::Rect(0, 0, 10, 10)).error.empty());
  EXPECT_FALSE(test_template(scene.frame, cv::Mat(), 0.8).error.empty());
  EXPECT_FALSE(test_template(cv::Mat(), scene.templ, 0.8).error.empty());
  EXPECT_FALSE(test_template(scene.frame, testing::noise_image(400, 10, 3, 1), 0.8).found);
}

}  // namespace
}  // namespace quillet
