// A stop (Ctrl-C) of quillet-cli's runs over the real adb client, in real
// time, at a few moments of each kind: during the first capture's method
// measurement, in the battle opening and in the dreamland's passes. The run
// ends within a second plus the device command already running, takes no
// capture after it, and tells of no tap after it.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "e2e_fixture.h"

namespace quillet::e2e {
namespace {

// A second, the capture that may be running at the stop, and the process's exit.
constexpr double kStopToExitBound = 3.0;

size_t count_of(const std::string& text, const std::string& needle) {
  size_t count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
    ++count;
  return count;
}

struct StopMoment {
  const char* name;
  std::string scenario;
  std::vector<std::string> run;  // after "run"
  // The stop comes once the daemon's log (or else the run's output) holds this.
  std::string daemon_mark;
  std::string output_mark;
};

class StopE2eTest : public E2eTest, public ::testing::WithParamInterface<StopMoment> {};

TEST_P(StopE2eTest, EndsWithinASecondOfTheRunningCommandAndCapturesNothingAfter) {
  const StopMoment& moment = GetParam();
  ASSERT_TRUE(start(moment.scenario)) << bed->failure();
  const std::string log = std::filesystem::temp_directory_path() /
                          ("quillet-e2e-stop-" + std::to_string(bed->daemon_port()) + ".log");
  std::vector<std::string> arguments{"--device", bed->serial(), "run"};
  arguments.insert(arguments.end(), moment.run.begin(), moment.run.end());
  ChildProcess cli(QUILLET_CLI_PATH, arguments, log);
  ASSERT_TRUE(cli.started());
  if (!moment.daemon_mark.empty())
    ASSERT_TRUE(bed->daemon().wait_for_output(moment.daemon_mark, 60)) << cli.output();
  else
    ASSERT_TRUE(cli.wait_for_output(moment.output_mark, 120)) << cli.output();

  const std::string captures_mark = "screencap";
  const size_t captures_before = count_of(bed->daemon().output(), captures_mark);
  const size_t output_before = cli.output().size();
  const auto stopped = std::chrono::steady_clock::now();
  ASSERT_EQ(::kill(static_cast<pid_t>(cli.pid()), SIGINT), 0);
  const int code = cli.wait_for_exit(60);
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
  EXPECT_EQ(code, 130) << cli.output();
  EXPECT_LE(took, kStopToExitBound) << cli.output();
  // The capture that was running at the stop may still be logged; no other.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_LE(count_of(bed->daemon().output(), captures_mark), captures_before + 1)
      << bed->daemon().output();
  const std::string after = cli.output().substr(output_before);
  for (const char* claim : {"点击自动战斗按钮", "点击位置", "已执行共享战斗设置"})
    EXPECT_EQ(after.find(claim), std::string::npos) << claim << " in:\n" << after;
  std::filesystem::remove(log);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StopE2eTest,
    ::testing::Values(
        // The first look's measurement: the reference capture came, the others are under way.
        StopMoment{"ArenaWhileMeasuring", demo_scenario(), {"arena"}, "screencap -p ->", ""},
        StopMoment{"ArenaInTheBattleOpening", demo_scenario(), {"arena"}, "", "识别到战斗开始标志"},
        // The dreamland's passes, which capture four times a second.
        StopMoment{"DreamlandWhileExploring", demo_scenario(), {"dreamland"}, "", "截图正常"},
        StopMoment{"PeakTrialInTheBattleOpening",
                   get_resource_path("sim/scenarios/peak_trial.json"),
                   {"peak_trial"},
                   "",
                   "识别到战斗开始标志"}),
    [](const ::testing::TestParamInfo<StopMoment>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillet::e2e
