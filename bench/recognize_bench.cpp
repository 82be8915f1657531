// recognize() of a 120x60 template on a 1280x720 frame beside the bare OpenCV
// work it wraps (grey conversions, matchTemplate, minMaxLoc) on the same data.
// The difference is the recognizer's own cost: reading and decoding the
// template file on every call.
#include <benchmark/benchmark.h>

#include <filesystem>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "image_recognition/image_recognizer.h"
#include "support/png_fixtures.h"

namespace {

namespace fs = std::filesystem;

struct Data {
  cv::Mat frame;
  cv::Mat templ;
  fs::path dir;
  Data() {
    frame = quillet::testing::noise_image(1280, 720, 3, 1);
    cv::GaussianBlur(frame, frame, cv::Size(0, 0), 2);
    templ = frame(cv::Rect(600, 300, 120, 60)).clone();
    dir = fs::temp_directory_path() / "quillet-bench-recognize";
    fs::create_directories(dir);
    cv::imwrite((dir / "button.png").string(), templ);
  }
};

const Data& data() {
  static const Data instance;
  return instance;
}

void BM_BareMatch(benchmark::State& state) {
  const Data& d = data();
  for (auto _ : state) {
    cv::Mat frame_grey, templ_grey, scores;
    cv::cvtColor(d.frame, frame_grey, cv::COLOR_BGR2GRAY);
    cv::cvtColor(d.templ, templ_grey, cv::COLOR_BGR2GRAY);
    cv::matchTemplate(frame_grey, templ_grey, scores, cv::TM_CCOEFF_NORMED);
    double best;
    cv::Point where;
    cv::minMaxLoc(scores, nullptr, &best, nullptr, &where);
    benchmark::DoNotOptimize(best);
  }
}
BENCHMARK(BM_BareMatch)->Unit(benchmark::kMillisecond);

void BM_Recognize(benchmark::State& state) {
  const Data& d = data();
  quillet::ImageRecognizer recognizer(d.dir.string());
  std::optional<cv::Mat> frame = d.frame;
  for (auto _ : state) {
    auto match = recognizer.recognize(frame, "button.png", 0.7);
    benchmark::DoNotOptimize(match);
  }
}
BENCHMARK(BM_Recognize)->Unit(benchmark::kMillisecond);

}  // namespace
