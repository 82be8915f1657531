// Captures through the real adb client against quillet-simdevice, with
// `shell screencap -p` and with `exec-out screencap -p`, and where the time
// goes on the PC: starting the adb process, the transfer, the decode.
//
//   adb_version      process start alone (the client answers without a server)
//   shell_true       process start plus one round trip to the device
//   capture/*        one whole capture; its counters split it into
//                    fetch (the adb call) and decode, and estimate
//                    transfer = fetch - shell_true
#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>

#include "adb/png_decode.h"
#include "platform/clock.h"
#include "platform/process_runner.h"
#include "support/adb_testbed.h"
#include "utils/resource_path.h"

namespace {

using quillet::e2e::AdbTestbed;

AdbTestbed* testbed = nullptr;

double mean_seconds(const std::vector<std::string>& argv, int runs) {
  quillet::SystemClock clock;
  quillet::SystemProcessRunner runner;
  const double start = clock.monotonic();
  for (int i = 0; i < runs; ++i)
    runner.run(argv, 30);
  return (clock.monotonic() - start) / runs;
}

void BM_AdbVersion(benchmark::State& state) {
  quillet::SystemProcessRunner runner;
  for (auto _ : state)
    benchmark::DoNotOptimize(runner.run({"adb", "version"}, 30).exit_code);
}
BENCHMARK(BM_AdbVersion)->Name("adb_version")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShellTrue(benchmark::State& state) {
  quillet::SystemProcessRunner runner;
  for (auto _ : state)
    benchmark::DoNotOptimize(runner.run({"adb", "-s", testbed->serial(), "shell", "true"}, 30));
}
BENCHMARK(BM_ShellTrue)->Name("shell_true")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Capture(benchmark::State& state, const char* method) {
  quillet::SystemClock clock;
  quillet::SystemProcessRunner runner;
  const double round_trip = mean_seconds({"adb", "-s", testbed->serial(), "shell", "true"}, 5);
  double fetching = 0, decoding = 0;
  for (auto _ : state) {
    const double start = clock.monotonic();
    auto result = runner.run({"adb", "-s", testbed->serial(), method, "screencap", "-p"}, 30);
    const double fetched = clock.monotonic();
    std::string error;
    auto image = quillet::decode_capture(quillet::undo_line_end_translation(result.out), error);
    decoding += clock.monotonic() - fetched;
    fetching += fetched - start;
    if (!image) {
      state.SkipWithError(("capture failed: " + error).c_str());
      break;
    }
  }
  const double runs = static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
  state.counters["fetch_ms"] = 1000 * fetching / runs;
  state.counters["decode_ms"] = 1000 * decoding / runs;
  state.counters["transfer_ms"] = 1000 * (fetching / runs - round_trip);
  state.counters["shell_true_ms"] = 1000 * round_trip;
}
BENCHMARK_CAPTURE(BM_Capture, shell, "shell")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Capture, exec_out, "exec-out")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  AdbTestbed bed(quillet::get_resource_path("sim/scenarios/demo.json"));
  if (!bed.failure().empty()) {
    std::cerr << "adb_capture_bench: " << bed.failure() << "\n" << bed.logs();
    return 1;
  }
  testbed = &bed;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
