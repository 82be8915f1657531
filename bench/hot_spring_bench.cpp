// One hot-spring check at 1280x720 beside the bare OpenCV calls it is made
// of, on frames the simulated game draws from the test scenario:
//
//   check/result_screen    one monitoring look at a screen that is not the
//                          result: the template search, then the colour test
//   check/main_screen      the main-screen look on the main screen (found by
//                          its first template)
//   check/selection_read   the two 1000 tests, a fingerprint and the avatar
//                          search on the ninja list
//   opencv/...             each call alone on the same pixels
#include <benchmark/benchmark.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "scenario.h"
#include "scene_renderer.h"
#include "scripts/hot_spring/hot_spring_layout.h"
#include "scripts/hot_spring/hot_spring_screens.h"
#include "scripts/hot_spring/hot_spring_vision.h"
#include "utils/resource_path.h"

namespace {

using namespace quillet::hot_spring;

cv::Mat frame_of(const std::string& scene) {
  static const auto scenario = quillet::sim::load_scenario_file(
      quillet::get_resource_path("tests/scenarios/hot_spring.json"));
  static quillet::sim::SceneRenderer renderer(1280, 720,
                                              quillet::get_resource_path("assets/templates"));
  return renderer.frame(scenario.scenes.at(scene)).clone();
}

void BM_ResultCheck(benchmark::State& state) {
  const HotSpringScreens screens(quillet::TemplateMatcher::opencv());
  const cv::Mat frame = frame_of("bathing");
  for (auto _ : state)
    benchmark::DoNotOptimize(screens.shows(frame, Screen::kResult));
}
BENCHMARK(BM_ResultCheck)->Name("hot_spring/check/result_screen")->Unit(benchmark::kMillisecond);

void BM_MainCheck(benchmark::State& state) {
  const HotSpringScreens screens(quillet::TemplateMatcher::opencv());
  const cv::Mat frame = frame_of("main");
  for (auto _ : state)
    benchmark::DoNotOptimize(screens.shows(frame, Screen::kMain));
}
BENCHMARK(BM_MainCheck)->Name("hot_spring/check/main_screen")->Unit(benchmark::kMillisecond);

void BM_SelectionRead(benchmark::State& state) {
  const cv::Mat frame = frame_of("select");
  for (auto _ : state) {
    benchmark::DoNotOptimize(label_reads_1000_or_more(frame, kNumberLabels[0]));
    benchmark::DoNotOptimize(label_reads_1000_or_more(frame, kNumberLabels[1]));
    benchmark::DoNotOptimize(list_fingerprint(frame, kNinjaList));
    benchmark::DoNotOptimize(last_avatar_points(avatar_boxes(frame, kNinjaList), 2, 720));
  }
}
BENCHMARK(BM_SelectionRead)->Name("hot_spring/check/selection_read")->Unit(benchmark::kMillisecond);

void BM_MatchTemplate(benchmark::State& state) {
  const cv::Mat frame = frame_of("bathing");
  const cv::Mat templ =
      cv::imread(quillet::get_resource_path("assets/templates/hot_spring/result_title.png"),
                 cv::IMREAD_GRAYSCALE);
  for (auto _ : state) {
    cv::Mat grey, scores;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    cv::matchTemplate(grey, templ, scores, cv::TM_CCOEFF_NORMED);
    double best = 0;
    cv::minMaxLoc(scores, nullptr, &best);
    benchmark::DoNotOptimize(best);
  }
}
BENCHMARK(BM_MatchTemplate)
    ->Name("hot_spring/opencv/grey_matchTemplate_minMaxLoc")
    ->Unit(benchmark::kMillisecond);

void BM_HsvShare(benchmark::State& state) {
  const cv::Mat frame = frame_of("bathing");
  const cv::Rect area = colour_area_rect(kResultColour, frame.size());
  for (auto _ : state) {
    cv::Mat hsv, inside;
    cv::cvtColor(frame(area), hsv, cv::COLOR_BGR2HSV);
    cv::inRange(hsv, kResultColour.range.low, kResultColour.range.high, inside);
    benchmark::DoNotOptimize(cv::countNonZero(inside));
  }
}
BENCHMARK(BM_HsvShare)
    ->Name("hot_spring/opencv/hsv_inRange_countNonZero")
    ->Unit(benchmark::kMicrosecond);

void BM_Components(benchmark::State& state) {
  const cv::Mat label = frame_of("select")(kNumberLabels[0]).clone();
  for (auto _ : state) {
    cv::Mat grey, bright, labels, stats, centroids;
    cv::cvtColor(label, grey, cv::COLOR_BGR2GRAY);
    cv::threshold(grey, bright, 190, 255, cv::THRESH_BINARY);
    benchmark::DoNotOptimize(cv::connectedComponentsWithStats(bright, labels, stats, centroids, 8));
  }
}
BENCHMARK(BM_Components)
    ->Name("hot_spring/opencv/threshold_connectedComponentsWithStats")
    ->Unit(benchmark::kMicrosecond);

void BM_Fingerprint(benchmark::State& state) {
  const cv::Mat list = frame_of("select")(kNinjaList).clone();
  for (auto _ : state) {
    cv::Mat grey, small;
    cv::cvtColor(list, grey, cv::COLOR_BGR2GRAY);
    cv::resize(grey, small, cv::Size(120, 60), 0, 0, cv::INTER_AREA);
    benchmark::DoNotOptimize(small.data);
  }
}
BENCHMARK(BM_Fingerprint)
    ->Name("hot_spring/opencv/grey_resize_area")
    ->Unit(benchmark::kMicrosecond);

void BM_Contours(benchmark::State& state) {
  const cv::Mat list = frame_of("select")(kNinjaList).clone();
  for (auto _ : state) {
    cv::Mat grey, edges;
    cv::cvtColor(list, grey, cv::COLOR_BGR2GRAY);
    cv::Canny(grey, edges, 50, 150);
    cv::dilate(edges, edges, cv::Mat::ones(3, 3, CV_8U));
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(edges, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    benchmark::DoNotOptimize(contours.size());
  }
}
BENCHMARK(BM_Contours)
    ->Name("hot_spring/opencv/Canny_dilate_findContours")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
