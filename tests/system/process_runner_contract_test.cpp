// The real process runner's contract, one table for every platform, against
// the probe child (process_probe.cpp).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/process_runner.h"
#include "platform/system_paths.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>

#include <fstream>
#endif

namespace quillet {
namespace {

namespace fs = std::filesystem;

std::string probe() {
  return (fs::u8path(executable_path()).parent_path() / QUILLET_PROBE_NAME).u8string();
}

std::vector<std::string> probe_with(std::vector<std::string> args) {
  args.insert(args.begin(), probe());
  return args;
}

// True once the process is gone (or a zombie that runs no more), waiting up
// to `limit` for it.
bool process_ends_within(long long pid, std::chrono::milliseconds limit) {
#ifdef _WIN32
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (!process)
    return true;
  const bool ended =
      WaitForSingleObject(process, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
#else
  const auto until = std::chrono::steady_clock::now() + limit;
  do {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
      return true;
    const auto state_at = line.rfind(')');
    if (state_at != std::string::npos && line.size() > state_at + 2 && line[state_at + 2] == 'Z')
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < until);
  return false;
#endif
}

void end_process(long long pid) {
#ifdef _WIN32
  if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid))) {
    TerminateProcess(process, 1);
    CloseHandle(process);
  }
#else
  ::kill(static_cast<pid_t>(pid), SIGKILL);
#endif
}

std::string joined_with_nul(const std::vector<std::string>& parts) {
  std::string bytes;
  for (const auto& part : parts)
    bytes += part + '\0';
  return bytes;
}

enum class Ends { kOk, kExitCode, kTimedOut, kOverflowed, kAbnormal };

struct ContractCase {
  const char* name;
  std::vector<std::string> args;  // after the probe
  double timeout;
  size_t cap;
  Ends ends;
  int exit_code = 0;
  std::string out = {};
  std::string err = {};
  const char* error_part = "";
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ContractCase& c, std::ostream* os) {
  *os << c.name;
}

const std::vector<std::string> kAwkwardArguments = {
    "two words", "say \"hi\"", "trailing\\", "two trailing\\\\",
    "",          "中文 参数",  "\\\"",       "tab\there",
    "a\\\\b\\c", "\"",         " lead",      "end "};

class ProcessRunnerContract : public ::testing::TestWithParam<ContractCase> {};

TEST_P(ProcessRunnerContract, Holds) {
  const ContractCase& c = GetParam();
  SystemProcessRunner runner(c.cap);
  const ProcessResult result = runner.run(probe_with(c.args), c.timeout);
  ASSERT_TRUE(result.started) << result.error;
  switch (c.ends) {
    case Ends::kOk:
    case Ends::kExitCode:
      EXPECT_TRUE(result.finished()) << result.error;
      EXPECT_EQ(result.exit_code, c.exit_code);
      EXPECT_EQ(result.out, c.out);
      EXPECT_EQ(result.err, c.err);
      EXPECT_EQ(result.error, "");
      break;
    case Ends::kTimedOut:
      EXPECT_TRUE(result.timed_out);
      EXPECT_FALSE(result.ok());
      break;
    case Ends::kOverflowed:
      EXPECT_TRUE(result.overflowed);
      EXPECT_FALSE(result.ok());
      EXPECT_LE(result.out.size(), c.cap);
      EXPECT_LE(result.err.size(), c.cap);
      break;
    case Ends::kAbnormal:
      EXPECT_TRUE(result.finished());
      EXPECT_EQ(result.exit_code, -1);
      break;
  }
  EXPECT_NE(result.error.find(c.error_part), std::string::npos) << result.error;
}

constexpr size_t kMiB = size_t(1) << 20;
std::vector<std::string> with(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// A child past the 1 MiB cap of these cases: the call fails, saying so.
ContractCase overflows(const char* name, std::vector<std::string> args) {
  return {name, std::move(args), 20, kMiB, Ends::kOverflowed, 0, "", "", "1 MiB 上限，已终止"};
}

// One case a row, as a table reads.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, ProcessRunnerContract,
    ::testing::Values(
        ContractCase{"ArgumentsArriveIntact", with({"args"}, kAwkwardArguments), 20,
                     kProcessOutputCap, Ends::kOk, 0, joined_with_nul(kAwkwardArguments)},
        ContractCase{"ExitCode", {"exit", "7"}, 20, kProcessOutputCap, Ends::kExitCode, 7},
        ContractCase{"BytesOfBothStreamsAsWritten", {"bytes"}, 20, kProcessOutputCap,
                     Ends::kExitCode, 3, std::string("a\r\nb\0c", 6), "err"},
        ContractCase{"StandardInputIsClosed", {"stdin"}, 20, kProcessOutputCap, Ends::kOk, 0, "0"},
        ContractCase{"HungChildEndsAtItsBound", {"sleep", "30"}, 0.2, kProcessOutputCap,
                     Ends::kTimedOut, 0, "", "", "0.2 秒后已终止"},
        ContractCase{"ExactlyTheCap", {"flood", "1048576", "out"}, 20, kMiB, Ends::kOk, 0,
                     std::string(kMiB, 'x')},
        ContractCase{"TheCapOnEachStream", {"flood", "1048576", "both"}, 20, kMiB, Ends::kOk, 0,
                     std::string(kMiB, 'x'), std::string(kMiB, 'x')},
        overflows("OneBytePastTheCap", {"flood", "1048577", "out"}),
        overflows("EndlessStdout", {"flood", "-1", "out"}),
        overflows("EndlessStderr", {"flood", "-1", "err"}),
        overflows("EndlessFromAGrandchild", {"spawn-wait", "flood", "-1", "out"}),
        ContractCase{"ACrashIsAbnormal", {"die"}, 20, kProcessOutputCap, Ends::kAbnormal, -1, "",
                     "", "异常退出"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });
// clang-format on

TEST(ProcessRunnerContractTest, ATimeOutEndsTheGrandchildToo) {
  SystemProcessRunner runner;
  const ProcessResult result = runner.run(probe_with({"spawn-wait", "sleep", "30"}), 1.0);
  ASSERT_TRUE(result.timed_out) << result.error;
  ASSERT_FALSE(result.out.empty()) << "the child wrote no pid";
  EXPECT_TRUE(process_ends_within(std::stoll(result.out), std::chrono::seconds(5)));
}

TEST(ProcessRunnerContractTest, AGrandchildHoldingThePipesDoesNotHoldTheCall) {
  SystemProcessRunner runner;
  const auto started = std::chrono::steady_clock::now();
  const ProcessResult result = runner.run(probe_with({"spawn-leave", "sleep", "30"}), 20);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.err, "done");
  EXPECT_LT(seconds, 15) << "the call waited for the grandchild";
  if (!result.out.empty())
    end_process(std::stoll(result.out));
}

TEST(ProcessRunnerContractTest, AMissingProgramIsNotStarted) {
  SystemProcessRunner runner;
  const ProcessResult missing = runner.run({"quillet-no-such-program"}, 5);
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.error.rfind("无法启动 quillet-no-such-program: ", 0), 0u) << missing.error;
  const std::string absent = (fs::u8path(probe()).parent_path() / "no-such-程序").u8string();
  EXPECT_FALSE(runner.run({absent}, 5).started);
  const ProcessResult nothing = runner.run({}, 5);
  EXPECT_FALSE(nothing.started);
  EXPECT_EQ(nothing.error, "没有可执行的程序");
}

TEST(ProcessRunnerContractTest, OutputGoesIntoTheBufferHandedBack) {
  SystemProcessRunner runner;
  std::string capture(3 << 20, 'x');
  const char* const kept = capture.data();
  recycle_output_buffer(std::move(capture));
  const ProcessResult result = runner.run(probe_with({"args", "png"}), 20);
  EXPECT_EQ(result.out, std::string("png\0", 4));
  EXPECT_EQ(result.out.data(), kept);
}

}  // namespace
}  // namespace quillet
