// The real runner against hostile children: endless output, grandchildren
// that outlive their parent or keep its pipes, deaths by signal.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/process_runner.h"

namespace quillet {
namespace {

// True once the process is gone or a zombie nobody has reaped yet (it then
// runs no more). Waits up to two seconds for the reaper.
bool process_is_dead(pid_t pid) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < until) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
      return true;
    const auto state_at = line.rfind(')');
    if (state_at != std::string::npos && line.size() > state_at + 2 && line[state_at + 2] == 'Z')
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

struct OutputCase {
  const char* name;
  size_t cap;
  const char* script;
  bool overflowed;
};

class OutputCapTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputCapTest, KeepsAtMostTheCapAndFailsPastIt) {
  const OutputCase& c = GetParam();
  SystemProcessRunner runner(c.cap);
  auto result = runner.run({"/bin/sh", "-c", c.script}, 20);
  EXPECT_TRUE(result.started);
  EXPECT_FALSE(result.timed_out) << result.error;
  EXPECT_EQ(result.overflowed, c.overflowed) << result.error;
  EXPECT_EQ(result.finished(), !c.overflowed);
  EXPECT_LE(result.out.size(), c.cap);
  EXPECT_LE(result.err.size(), c.cap);
  if (c.overflowed) {
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("MiB 上限，已终止"), std::string::npos) << result.error;
  } else {
    EXPECT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.out.size() + result.err.size(), c.cap);
  }
}

INSTANTIATE_TEST_SUITE_P(
    HostileOutput, OutputCapTest,
    ::testing::Values(OutputCase{"EndlessStdout", 1 << 20, "exec yes", true},
                      OutputCase{"EndlessStderr", 1 << 20, "exec yes >&2", true},
                      OutputCase{"ExactlyTheCap", 1 << 20, "head -c 1048576 /dev/zero", false},
                      OutputCase{"OneBytePast", 1 << 20, "head -c 1048577 /dev/zero", true},
                      // The writer is a grandchild; the child waits for it.
                      OutputCase{"EndlessFromGrandchild", 1 << 20, "yes & wait", true},
                      OutputCase{"CapOnEachStream", 1 << 20,
                                 "head -c 524288 /dev/zero; head -c 524288 /dev/zero >&2", false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(SystemProcessRunnerGroupTest, TimeOutKillsTheGrandchildrenToo) {
  SystemProcessRunner runner;
  auto result = runner.run({"/bin/sh", "-c", "sleep 30 & echo $!; wait"}, 0.5);
  ASSERT_TRUE(result.timed_out) << result.error;
  const pid_t grandchild = std::stoi(result.out);
  EXPECT_TRUE(process_is_dead(grandchild));
}

TEST(SystemProcessRunnerGroupTest, GrandchildHoldingThePipesDoesNotHoldTheCall) {
  SystemProcessRunner runner;
  const auto started = std::chrono::steady_clock::now();
  auto result = runner.run({"/bin/sh", "-c", "sleep 30 & echo $!; echo done >&2"}, 20);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.err, "done\n");
  EXPECT_LT(seconds, 15) << "the call waited for the grandchild";
  ::kill(std::stoi(result.out), SIGKILL);
}

TEST(SystemProcessRunnerGroupTest, DeathBySignalIsAbnormal) {
  SystemProcessRunner runner;
  auto result = runner.run({"/bin/sh", "-c", "echo partial; kill -9 $$"}, 20);
  EXPECT_TRUE(result.finished());
  EXPECT_EQ(result.exit_code, -1);
  EXPECT_EQ(result.out, "partial\n");
  EXPECT_NE(result.error.find("异常退出"), std::string::npos);
}

TEST(SystemProcessRunnerGroupTest, ProgramFoundOnTheSearchPath) {
  SystemProcessRunner runner;
  auto result = runner.run({"sh", "-c", "printf ok"}, 20);
  EXPECT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.out, "ok");
  auto missing = runner.run({"quillet-no-such-program"}, 5);
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.error, "无法启动 quillet-no-such-program: No such file or directory");
}

TEST(SystemProcessRunnerBufferTest, OutputGoesIntoTheBufferHandedBack) {
  SystemProcessRunner runner;
  std::string capture(3 << 20, 'x');
  const char* const kept = capture.data();
  recycle_output_buffer(std::move(capture));
  auto result = runner.run({"/bin/sh", "-c", "printf png"}, 20);
  EXPECT_EQ(result.out, "png");
  EXPECT_EQ(result.out.data(), kept);
  // A buffer too large to keep is let go; a smaller one does not replace a larger.
  recycle_output_buffer(std::move(result.out));
  recycle_output_buffer(std::string(64 << 20, 'y'));
  recycle_output_buffer(std::string(1 << 20, 'z'));
  EXPECT_EQ(take_output_buffer().data(), kept);
  EXPECT_TRUE(take_output_buffer().empty());
}

}  // namespace
}  // namespace quillet
