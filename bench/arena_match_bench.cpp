// One full simulated arena match in virtual time: the wall time per match,
// and the parts of it spent decoding captures and in template matching.
#include <benchmark/benchmark.h>

#include <chrono>

#include "adb/png_decode.h"
#include "platform/print_sink.h"
#include "scripts/arena/arena_script.h"
#include "sim_session.h"
#include "utils/resource_path.h"

namespace {

using Steady = std::chrono::steady_clock;

double since(Steady::time_point start) {
  return std::chrono::duration<double>(Steady::now() - start).count();
}

// Times every correlation the match runs; no memo, so each is real work.
class TimedMatcher : public quillet::TemplateMatcher {
 public:
  quillet::BestScore best(const cv::Mat& image, const cv::Mat& templ) override {
    const auto start = Steady::now();
    auto result = TemplateMatcher::best(image, templ);
    seconds += since(start);
    ++calls;
    return result;
  }
  double seconds = 0;
  long calls = 0;
};

// Passes commands on, timing the PNG decode of every capture it carries.
class TimedRunner : public quillet::ProcessRunner {
 public:
  explicit TimedRunner(std::shared_ptr<quillet::ProcessRunner> inner) : inner_(std::move(inner)) {}
  quillet::ProcessResult run(const std::vector<std::string>& argv, double timeout) override {
    auto result = inner_->run(argv, timeout);
    if (argv.size() >= 3 && argv[argv.size() - 2] == "screencap") {
      const auto start = Steady::now();
      std::string error;
      benchmark::DoNotOptimize(quillet::decode_capture(result.out, error));
      decode_seconds += since(start);
      ++captures;
    }
    return result;
  }
  double decode_seconds = 0;
  long captures = 0;

 private:
  std::shared_ptr<quillet::ProcessRunner> inner_;
};

void BM_ArenaMatch(benchmark::State& state) {
  auto previous = quillet::set_print_sink([](const std::string&) {});
  double match = 0, matching = 0, decode = 0, searches = 0, captures = 0;
  for (auto _ : state) {
    auto session = quillet::sim::make_sim_session_from_file(
        quillet::get_resource_path("sim/scenarios/demo.json"));
    auto matcher = std::make_shared<TimedMatcher>();
    auto runner = std::make_shared<TimedRunner>(session.runtime.runner);
    quillet::Runtime runtime{runner, session.runtime.clock, matcher};
    quillet::ArenaOptions options;
    options.max_matches = 1;
    quillet::ArenaScript script("", "adb", options, runtime);
    const auto start = Steady::now();
    script.start();
    match += since(start);
    matching += matcher->seconds;
    searches += static_cast<double>(matcher->calls);
    decode += runner->decode_seconds;  // a second decode, timed alone, stands for the first
    captures += static_cast<double>(runner->captures);
  }
  quillet::set_print_sink(std::move(previous));
  const double n = static_cast<double>(state.iterations());
  state.counters["match_s"] = match / n;
  state.counters["matching_s"] = matching / n;
  state.counters["decode_s"] = decode / n;
  state.counters["searches"] = searches / n;
  state.counters["captures"] = captures / n;
}
BENCHMARK(BM_ArenaMatch)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace
