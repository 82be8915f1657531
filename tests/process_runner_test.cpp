// What the POSIX runner adds to the contract every platform's runner keeps
// (system/process_runner_contract_test.cpp): the search path as the shell
// knows it; and which handed-back output buffer is kept.
#include <gtest/gtest.h>

#include <string>

#include "platform/process_runner.h"

namespace quillet {
namespace {

TEST(SystemProcessRunnerPosixTest, ProgramFoundOnTheSearchPath) {
  SystemProcessRunner runner;
  auto result = runner.run({"sh", "-c", "printf ok"}, 20);
  EXPECT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.out, "ok");
  auto missing = runner.run({"quillet-no-such-program"}, 5);
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.error, "无法启动 quillet-no-such-program: No such file or directory");
}

// The runner reading into a handed-back buffer is part of the contract
// (system/); here, which buffer is kept.
TEST(SystemProcessRunnerBufferTest, KeepsTheLargestBufferThatFits) {
  take_output_buffer();  // whatever an earlier test on this thread handed back
  std::string capture(3 << 20, 'x');
  const char* const kept = capture.data();
  recycle_output_buffer(std::move(capture));
  // A buffer too large to keep is let go; a smaller one does not replace a larger.
  recycle_output_buffer(std::string(64 << 20, 'y'));
  recycle_output_buffer(std::string(1 << 20, 'z'));
  const std::string taken = take_output_buffer();
  EXPECT_EQ(taken.data(), kept);
  EXPECT_TRUE(taken.empty());
  EXPECT_TRUE(take_output_buffer().empty());
}

}  // namespace
}  // namespace quillet
