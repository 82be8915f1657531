// One clearing of a full talisman bag at 1280x720 on the simulated game (the
// purple filter, the target, eight materials, the upgrade), in virtual time
// with the plain matcher, beside the bare OpenCV calls it is made of, each
// on a frame of the materials screen:
//
//   bag_clearing       the whole clearing; counters: captures and wall time
//   opencv/decode      one capture's PNG decoded (imdecode)
//   opencv/grey        the frame turned grey (cvtColor), as every search does
//   opencv/level_one   the badge searched over the whole frame (matchTemplate)
//   opencv/speed_icon  the speed icon searched over the whole frame
//   opencv/card_tests  one card's region: HSV, two inRange and countNonZero,
//                      grey and mean (purple, tick, brightness)
#include <benchmark/benchmark.h>

#include <chrono>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "adb/screenshot.h"
#include "platform/print_sink.h"
#include "scripts/talisman/ninja_talisman_script.h"
#include "sim_session.h"
#include "utils/resource_path.h"

namespace {

using Steady = std::chrono::steady_clock;

quillet::sim::SimSession session_at(const std::string& scene) {
  auto scenario = quillet::sim::load_scenario_file(
      quillet::get_resource_path("tests/scenarios/ninja_talisman.json"));
  scenario.start = scene;
  return quillet::sim::make_sim_session(std::move(scenario));
}

// Counts the captures the clearing takes.
class CountingRunner : public quillet::ProcessRunner {
 public:
  explicit CountingRunner(std::shared_ptr<quillet::ProcessRunner> inner)
      : inner_(std::move(inner)) {}
  quillet::ProcessResult run(const std::vector<std::string>& argv, double timeout) override {
    if (argv.size() >= 2 && argv[argv.size() - 2] == "screencap")
      ++captures;
    return inner_->run(argv, timeout);
  }
  long captures = 0;

 private:
  std::shared_ptr<quillet::ProcessRunner> inner_;
};

void BM_BagClearing(benchmark::State& state) {
  auto previous = quillet::set_print_sink([](const std::string&) {});
  double captures = 0;
  bool cleared = true;
  for (auto _ : state) {
    state.PauseTiming();
    auto session = session_at("full");
    auto runner = std::make_shared<CountingRunner>(session.runtime.runner);
    quillet::Runtime runtime{runner, session.runtime.clock, quillet::TemplateMatcher::opencv()};
    quillet::NinjaTalismanScript script("", "adb", std::nullopt, std::nullopt, runtime);
    script.running = true;
    state.ResumeTiming();
    cleared = script.bag_full() && cleared;
    captures += static_cast<double>(runner->captures);
  }
  quillet::set_print_sink(std::move(previous));
  state.counters["captures"] = captures / static_cast<double>(state.iterations());
  if (!cleared)
    state.SkipWithError("the bag was not cleared");
}
BENCHMARK(BM_BagClearing)
    ->Name("talisman/bag_clearing")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The materials screen as a capture gives it: its PNG and the frame.
struct MaterialsFrame {
  std::vector<uchar> png;
  cv::Mat frame;
  cv::Mat grey;
  cv::Mat level_one;
  cv::Mat speed_icon;
};

const MaterialsFrame& materials() {
  static const MaterialsFrame built = [] {
    MaterialsFrame m;
    auto session = session_at("materials_full");
    quillet::Screenshot screenshot("adb", std::nullopt, std::nullopt, session.runtime);
    m.frame = *screenshot.capture_frame();
    cv::imencode(".png", m.frame, m.png, {cv::IMWRITE_PNG_COMPRESSION, 0});
    cv::cvtColor(m.frame, m.grey, cv::COLOR_BGR2GRAY);
    const std::string dir = quillet::get_resource_path("assets/templates/ninja_talisman/");
    m.level_one = cv::imread(dir + "level_one.png", cv::IMREAD_GRAYSCALE);
    m.speed_icon = cv::imread(dir + "speed_icon.png", cv::IMREAD_GRAYSCALE);
    return m;
  }();
  return built;
}

void BM_Decode(benchmark::State& state) {
  const auto& m = materials();
  for (auto _ : state)
    benchmark::DoNotOptimize(cv::imdecode(m.png, cv::IMREAD_COLOR));
}
BENCHMARK(BM_Decode)->Name("talisman/opencv/decode")->Unit(benchmark::kMillisecond);

void BM_Grey(benchmark::State& state) {
  const auto& m = materials();
  cv::Mat grey;
  for (auto _ : state) {
    cv::cvtColor(m.frame, grey, cv::COLOR_BGR2GRAY);
    benchmark::DoNotOptimize(grey.data);
  }
}
BENCHMARK(BM_Grey)->Name("talisman/opencv/grey")->Unit(benchmark::kMillisecond);

void BM_Search(benchmark::State& state, const cv::Mat MaterialsFrame::*templ) {
  const auto& m = materials();
  cv::Mat scores;
  for (auto _ : state) {
    cv::matchTemplate(m.grey, m.*templ, scores, cv::TM_CCOEFF_NORMED);
    benchmark::DoNotOptimize(cv::countNonZero(scores >= 0.66));
  }
}
BENCHMARK_CAPTURE(BM_Search, level_one, &MaterialsFrame::level_one)
    ->Name("talisman/opencv/level_one")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, speed_icon, &MaterialsFrame::speed_icon)
    ->Name("talisman/opencv/speed_icon")
    ->Unit(benchmark::kMillisecond);

void BM_CardTests(benchmark::State& state) {
  const auto& m = materials();
  const cv::Rect region(938, 158, 64, 70);  // the card at (970, 220)
  cv::Mat hsv, inside, grey;
  for (auto _ : state) {
    cv::cvtColor(m.frame(region), hsv, cv::COLOR_BGR2HSV);
    cv::inRange(hsv, cv::Scalar(125, 55, 45), cv::Scalar(175, 255, 255), inside);
    int purple = cv::countNonZero(inside);
    cv::inRange(hsv, cv::Scalar(35, 70, 70), cv::Scalar(90, 255, 255), inside);
    int green = cv::countNonZero(inside);
    cv::cvtColor(m.frame(region), grey, cv::COLOR_BGR2GRAY);
    benchmark::DoNotOptimize(purple + green + cv::mean(grey)[0]);
  }
}
BENCHMARK(BM_CardTests)->Name("talisman/opencv/card_tests")->Unit(benchmark::kMicrosecond);

}  // namespace
