// capture_to_memory on a canned 1280x720 RGBA PNG beside a bare cv::imdecode
// of the same bytes: the difference is the capture's own overhead.
#include <benchmark/benchmark.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "adb/screenshot.h"
#include "support/fake_runner.h"
#include "support/png_fixtures.h"

namespace {

// A screen-like picture: gradients and blocks compress like a real capture,
// unlike pure noise.
const std::string& canned_png() {
  static const std::string png = [] {
    cv::Mat screen(720, 1280, CV_8UC4);
    for (int y = 0; y < screen.rows; ++y) {
      for (int x = 0; x < screen.cols; ++x) {
        screen.at<cv::Vec4b>(y, x) = cv::Vec4b(static_cast<uchar>(x / 5), static_cast<uchar>(y / 3),
                                               static_cast<uchar>((x ^ y) & 0xff), 255);
      }
    }
    cv::Mat noise = quillet::testing::noise_image(1280, 720, 4, 11);
    cv::addWeighted(screen, 0.85, noise, 0.15, 0, screen);
    return quillet::testing::encode_png(screen);
  }();
  return png;
}

void BM_BareImdecode(benchmark::State& state) {
  const std::string& png = canned_png();
  for (auto _ : state) {
    std::vector<unsigned char> bytes(png.begin(), png.end());
    cv::Mat image = cv::imdecode(bytes, cv::IMREAD_UNCHANGED);
    benchmark::DoNotOptimize(image.data);
  }
}
BENCHMARK(BM_BareImdecode)->Unit(benchmark::kMillisecond);

void BM_CaptureToMemory(benchmark::State& state) {
  auto runner = std::make_shared<quillet::testing::FakeRunner>();
  runner->fallback = quillet::testing::FakeRunner::exited(0, canned_png());
  quillet::Screenshot shot("adb", std::string("bench"), {},
                           quillet::Runtime{runner, std::make_shared<quillet::SystemClock>()});
  for (auto _ : state) {
    auto image = shot.capture_to_memory();
    benchmark::DoNotOptimize(image->pixels.data);
    state.PauseTiming();
    runner->calls.clear();
    runner->timeouts.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CaptureToMemory)->Unit(benchmark::kMillisecond);

}  // namespace
