// The matcher's score maps against plain cv::matchTemplate, bit for bit, on
// the shipped arena templates over the demo scenes and altered copies of
// them, and the recognizer's many-template searches against one-by-one ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include <opencv2/imgproc.hpp>

#include "image_recognition/image_recognizer.h"
#include "platform/template_matcher.h"
#include "scenario.h"
#include "scene_renderer.h"
#include "support/mat_compare.h"
#include "support/png_fixtures.h"
#include "support/print_capture.h"
#include "utils/resource_path.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

cv::Mat reference_scores(const cv::Mat& image_grey, const cv::Mat& templ_grey) {
  cv::Mat scores;
  cv::matchTemplate(image_grey, templ_grey, scores, cv::TM_CCOEFF_NORMED);
  return scores;
}

using testing::bit_equal;

cv::Mat grey(const cv::Mat& bgr) {
  cv::Mat out;
  cv::cvtColor(bgr, out, cv::COLOR_BGR2GRAY);
  return out;
}

// The ways a captured screen differs from the one a template was cut from.
enum class Variant { kAsShown, kFaded, kNoisy, kShifted };

cv::Mat altered(const cv::Mat& frame, Variant variant) {
  cv::Mat out;
  switch (variant) {
    case Variant::kAsShown:
      return frame;
    case Variant::kFaded:  // low contrast, towards flat windows
      frame.convertTo(out, -1, 0.15, 180);
      return out;
    case Variant::kNoisy: {
      cv::Mat noise = testing::noise_image(frame.cols, frame.rows, 3, 7);
      cv::addWeighted(frame, 0.8, noise, 0.2, 0, out);
      return out;
    }
    case Variant::kShifted: {  // black, perfectly flat borders
      const cv::Mat shift = (cv::Mat_<double>(2, 3) << 1, 0, 37, 0, 1, -23);
      cv::warpAffine(frame, out, shift, frame.size());
      return out;
    }
  }
  return out;
}

std::vector<std::string> arena_templates() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(get_resource_path("assets/templates/jjc"))) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("jjc_", 0) == 0)
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct SceneCase {
  const char* scene;
  Variant variant;
};

std::string scene_case_name(const ::testing::TestParamInfo<SceneCase>& param_info) {
  static const char* const kVariant[] = {"AsShown", "Faded", "Noisy", "Shifted"};
  return std::string(param_info.param.scene) + "_" +
         kVariant[static_cast<int>(param_info.param.variant)];
}

class ScoreMapTest : public ::testing::TestWithParam<SceneCase> {};

TEST_P(ScoreMapTest, EveryScoreMapEqualsPlainMatchTemplate) {
  static sim::Scenario demo = sim::load_scenario_file(get_resource_path("sim/scenarios/demo.json"));
  sim::SceneRenderer renderer(1280, 720, get_resource_path("assets/templates"));
  const cv::Mat frame =
      altered(renderer.frame(demo.scenes.at(GetParam().scene)), GetParam().variant);
  const cv::Mat frame_grey = grey(frame);

  ImageRecognizer loader("assets/templates/jjc");
  std::vector<std::pair<std::string, cv::Mat>> templates;
  for (const auto& name : arena_templates())
    templates.emplace_back(name, grey(*loader.load_template(name)));
  // A flat template and one cut from this very frame.
  templates.emplace_back("flat", cv::Mat(40, 30, CV_8UC1, cv::Scalar(90)));
  templates.emplace_back("cut", frame_grey(cv::Rect(600, 300, 120, 60)).clone());

  TemplateMatcher matcher;
  const GreyFrame shared(frame);
  ASSERT_TRUE(bit_equal(shared.grey(), frame_grey));
  for (const auto& [name, templ] : templates) {
    SCOPED_TRACE(name);
    // With the sums shared by all of the frame's searches.
    EXPECT_TRUE(
        bit_equal(matcher.score_map(shared.grey(), templ), reference_scores(frame_grey, templ)));
  }
  // With sums made for one search, and the best score as minMaxLoc finds it.
  const cv::Mat& cut = templates.back().second;
  const cv::Mat expected = reference_scores(frame_grey, cut);
  EXPECT_TRUE(bit_equal(matcher.score_map(frame_grey, cut), expected));
  double score;
  cv::Point where;
  cv::minMaxLoc(expected, nullptr, &score, nullptr, &where);
  const BestScore best = matcher.best(shared.grey(), cut);
  EXPECT_EQ(best.score, score);
  EXPECT_EQ(best.where, where);
}

INSTANTIATE_TEST_SUITE_P(DemoScenes, ScoreMapTest,
                         ::testing::Values(SceneCase{"arena_ready", Variant::kAsShown},
                                           SceneCase{"battle", Variant::kAsShown},
                                           SceneCase{"victory", Variant::kAsShown},
                                           SceneCase{"arena_ready", Variant::kFaded},
                                           SceneCase{"defeat", Variant::kNoisy},
                                           SceneCase{"victory", Variant::kShifted},
                                           SceneCase{"battle_auto_round_2", Variant::kShifted}),
                         scene_case_name);

TEST(ScoreMapTest, KeptMapIsNotOverwritten) {
  const cv::Mat image = grey(testing::noise_image(200, 120, 3, 3));
  const cv::Mat first_templ = image(cv::Rect(10, 10, 30, 20)).clone();
  const cv::Mat second_templ = image(cv::Rect(90, 50, 30, 20)).clone();
  TemplateMatcher matcher;
  const GreyFrame frame(testing::noise_image(200, 120, 3, 3));
  const cv::Mat first = matcher.score_map(frame.grey(), first_templ);
  const cv::Mat second = matcher.score_map(frame.grey(), second_templ);
  EXPECT_TRUE(bit_equal(first, reference_scores(image, first_templ)));
  EXPECT_TRUE(bit_equal(second, reference_scores(image, second_templ)));
}

TEST(ScoreMapTest, NestedFramesAndThreadsKeepTheirOwnSums) {
  const cv::Mat outer_image = testing::noise_image(160, 100, 3, 5);
  const cv::Mat inner_image = testing::noise_image(160, 100, 3, 6);
  const cv::Mat templ = grey(outer_image)(cv::Rect(20, 30, 25, 15)).clone();
  TemplateMatcher matcher;
  const GreyFrame outer(outer_image);
  const BestScore before = matcher.best(outer.grey(), templ);
  {
    const GreyFrame inner(inner_image);
    EXPECT_TRUE(bit_equal(matcher.score_map(inner.grey(), templ),
                          reference_scores(grey(inner_image), templ)));
  }
  BestScore elsewhere;
  std::thread([&] { elsewhere = matcher.best(grey(inner_image), templ); }).join();
  const BestScore after = matcher.best(outer.grey(), templ);
  EXPECT_EQ(before.score, after.score);
  EXPECT_EQ(after.where, cv::Point(20, 30));
  EXPECT_LT(elsewhere.score, 0.9);
}

// The many-template searches answer exactly as searches one by one, with the
// same lines printed and the same failure for a template too large.
TEST(FrameSearchTest, ManyTemplatesAnswerAsOneByOne) {
  static sim::Scenario demo = sim::load_scenario_file(get_resource_path("sim/scenarios/demo.json"));
  sim::SceneRenderer renderer(1280, 720, get_resource_path("assets/templates"));
  ImageRecognizer recognizer("assets/templates/jjc");
  std::vector<std::string> names = arena_templates();
  names.insert(names.begin() + 2, "jjc_missing.png");
  for (const char* scene : {"arena_ready", "battle", "victory"}) {
    SCOPED_TRACE(scene);
    const std::optional<cv::Mat> frame = renderer.frame(demo.scenes.at(scene));
    std::vector<std::optional<MatchResult>> one_by_one;
    testing::PrintCapture alone;
    for (const auto& name : names)
      one_by_one.push_back(recognizer.recognize(frame, name, 0.7));
    const auto alone_lines = alone.lines();
    testing::PrintCapture together;
    const auto each = recognizer.recognize_each(frame, names, 0.7);
    EXPECT_EQ(together.lines(), alone_lines);
    ASSERT_EQ(each.size(), one_by_one.size());
    std::optional<size_t> first_found;
    for (size_t i = 0; i < names.size(); ++i) {
      ASSERT_EQ(each[i].has_value(), one_by_one[i].has_value()) << names[i];
      if (!each[i])
        continue;
      if (!first_found)
        first_found = i;
      EXPECT_EQ(each[i]->confidence, one_by_one[i]->confidence);
      EXPECT_EQ(each[i]->top_left, one_by_one[i]->top_left);
    }
    const auto first = recognizer.recognize_first(frame, names, 0.7);
    ASSERT_EQ(first.has_value(), first_found.has_value());
    if (first) {
      EXPECT_EQ(first->first, *first_found);
    }
  }
  const std::optional<cv::Mat> strip = cv::Mat(30, 30, CV_8UC3, cv::Scalar(1, 2, 3));
  EXPECT_THROW(recognizer.recognize_first(strip, {"jjc_ready.png"}, 0.7), TemplateTooLarge);
  EXPECT_FALSE(recognizer.recognize_first(std::nullopt, {"jjc_ready.png"}, 0.7));
}

}  // namespace
}  // namespace quillet
