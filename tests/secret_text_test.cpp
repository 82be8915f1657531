#include <gtest/gtest.h>

#include <memory>

#include "scripts/common/secret_text.h"
#include "support/fake_runner.h"
#include "support/print_capture.h"

namespace quillet {
namespace {

using testing::FakeRunner;

const std::string kSecret = "a b'$(x)";

// One typing of the secret on a runner that answers `result`; the lines printed.
std::vector<std::string> type_with(ProcessResult result, bool& typed,
                                   std::vector<std::string>& argv) {
  auto runner = std::make_shared<FakeRunner>();
  runner->fallback = std::move(result);
  Runtime runtime = Runtime::system();
  runtime.runner = runner;
  testing::PrintCapture printed;
  typed = type_secret_text(runtime, "adb", std::string("emulator-5554"), kSecret, "输入失败: ");
  argv = runner->calls.at(0);
  return printed.lines();
}

TEST(SecretTextTest, TypesOneQuotedArgumentAndMasksEveryFailureLine) {
  ProcessResult timed_out;
  timed_out.started = true;
  timed_out.timed_out = true;
  timed_out.error = "命令超时，20 秒后已终止: adb shell input text '" + kSecret + "'";
  struct Case {
    std::string label;
    ProcessResult result;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"typed", FakeRunner::exited(0), {}},
      {"refused",
       FakeRunner::exited(1, "", "Error: bad text " + kSecret + "\n"),
       {"输入失败: 命令返回非零退出码 1: Error: bad text ******"}},
      {"timed out",
       timed_out,
       {"输入失败: 命令超时，20 秒后已终止: adb -s emulator-5554 shell input text ******"}},
      {"not started",
       FakeRunner::not_started(),
       {"输入失败: 无法启动 adb: No such file or directory"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    bool typed = false;
    std::vector<std::string> argv;
    EXPECT_EQ(type_with(c.result, typed, argv), c.lines);
    EXPECT_EQ(typed, c.lines.empty());
    EXPECT_EQ(argv, (std::vector<std::string>{"adb", "-s", "emulator-5554", "shell", "input",
                                              "text", "'a b'\\''$(x)'"}));
  }
}

// Typed with its own bound and the device's exit status not counted: only a
// call that was cut or never started fails, and its line stays masked.
TEST(SecretTextTest, OwnBoundAndIgnoredExitStatus) {
  ProcessResult timed_out;
  timed_out.started = true;
  timed_out.timed_out = true;
  struct Case {
    ProcessResult result;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {FakeRunner::exited(1, "", "Error: " + kSecret), {}},
      {timed_out, {"失败: 命令超时，8 秒后已终止: adb shell input text ******"}},
      {FakeRunner::not_started(), {"失败: 无法启动 adb: No such file or directory"}},
  };
  for (const auto& c : cases) {
    auto runner = std::make_shared<FakeRunner>();
    runner->fallback = c.result;
    Runtime runtime = Runtime::system();
    runtime.runner = runner;
    testing::PrintCapture printed;
    SecretTyping how;
    how.timeout = 8;
    how.exit_status_matters = false;
    EXPECT_EQ(type_secret_text(runtime, "adb", std::nullopt, kSecret, "失败: ", how),
              c.lines.empty());
    EXPECT_EQ(printed.lines(), c.lines);
    EXPECT_EQ(runner->timeouts, std::vector<double>{8.0});
  }
  EXPECT_EQ(secret_length("12ab"), 4u);
  EXPECT_EQ(secret_length("密码1"), 3u);
}

TEST(SecretTextTest, RedactsPlainAndQuotedForms) {
  EXPECT_EQ(redact_secret("x '1;rm a' y 1;rm a", "1;rm a"), "x ****** y ******");
  EXPECT_EQ(redact_secret("nothing here", ""), "nothing here");
}

}  // namespace
}  // namespace quillet
