// Waiting for and starting real processes, in real time.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "core/process_start.h"
#include "core/process_wait.h"
#include "core/updater.h"
#include "support/processes.h"
#include "support/scene.h"

namespace quillet::updater::testing {
namespace {

std::vector<std::string> lines_of(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

TEST(WaitForPid, SeesAZombieAsEnded) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
    _exit(0);
  // Wait until it has exited but leave it unreaped: a zombie.
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  EXPECT_EQ(kill(child, 0), 0) << "the zombie still answers kill()";
  EXPECT_TRUE(wait_for_pid(child, 0));
  waitpid(child, nullptr, 0);
}

TEST(WaitForPid, TimesOutOnARunningProcessAndSeesItEndLater) {
  BlockedChild child = start_blocked_child();
  ASSERT_GT(child.pid, 0);
  EXPECT_FALSE(wait_for_pid(child.pid, 50));
  close(child.stdin_writer);
  EXPECT_TRUE(wait_for_pid(child.pid, 10000));
  waitpid(child.pid, nullptr, 0);
}

TEST(WaitForPid, ZeroAndAnEndedProcessNeedNoWait) {
  EXPECT_TRUE(wait_for_pid(0, 0));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
    _exit(0);
  waitpid(child, nullptr, 0);  // reaped: the id names no process now
  EXPECT_TRUE(wait_for_pid(child, 0));
}

TEST(Updater, AMainProgramThatNeverExitsTimesOutAndNothingIsTouched) {
  BlockedChild child = start_blocked_child();
  ASSERT_GT(child.pid, 0);
  Scene scene;
  scene.write_package(package_of(new_package_files()));
  const std::string old_digest = scene.install_digest();
  Arguments arguments = scene.arguments();
  arguments.pid = child.pid;
  FaultInjectingOps ops;

  // The real wait, with a short limit in place of the 90 s.
  Outcome outcome = scene.run_with(
      arguments, ops, [](std::int64_t pid, int limit) { return wait_for_pid(pid, limit); }, 200,
      NameRules{false});

  EXPECT_EQ(outcome.code, 1);
  EXPECT_NE(outcome.log.find("update failed: 等待主程序退出超时\n"), std::string::npos)
      << outcome.log;
  EXPECT_TRUE(outcome.operations.empty());
  EXPECT_TRUE(outcome.started.empty());
  EXPECT_EQ(scene.install_digest(), old_digest);
  close(child.stdin_writer);
  waitpid(child.pid, nullptr, 0);
}

class StartDetached : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("qlt-start-" + std::to_string(getpid()));
    fs::create_directories(root / "work");
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(StartDetached, RunsTheProgramInItsOwnSessionInTheGivenFolder) {
  const fs::path marker = root / "marker";
  write_script(root / "program.sh", marker_script(marker, "started"));

  ASSERT_TRUE(start_detached(root / "program.sh", root / "work").ok());
  ASSERT_TRUE(wait_for_file(marker, std::chrono::seconds(10)));

  std::vector<std::string> lines = lines_of(marker);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "started");
  EXPECT_EQ(fs::path(lines[1]), fs::canonical(root / "work"));
  EXPECT_EQ(lines[2], lines[3]) << "the program leads a session of its own";
  EXPECT_NE(std::stol(lines[3]), static_cast<long>(getsid(0)));
}

TEST_F(StartDetached, ReportsAProgramThatCannotBeStarted) {
  std::ofstream(root / "not-executable") << "data";
  fs::permissions(root / "not-executable", static_cast<fs::perms>(0644));
  Status refused = start_detached(root / "not-executable", root / "work");
  EXPECT_NE(refused.error.find("Permission denied"), std::string::npos) << refused.error;
  Status missing = start_detached(root / "missing", root / "work");
  EXPECT_NE(missing.error.find("No such file or directory"), std::string::npos) << missing.error;
}

}  // namespace
}  // namespace quillet::updater::testing
