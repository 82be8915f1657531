#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "cli/cli_app.h"
#include "support/print_capture.h"
#include "support/sim_fixture.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using testing::PrintCapture;

TEST(CliDailyTest, AllianceAndSurvivalRunToTheirEnd) {
  struct Case {
    std::vector<std::string> args;
    std::string last_line;
  };
  const std::vector<Case> cases = {
      {{"--sim", testing::test_scenario("alliance.json"), "run", "alliance"},
       "忍界联军日常任务执行完毕"},
      {{"--sim", testing::test_scenario("sa.json"), "run", "sa", "country=木叶森林"},
       "已成功返回主界面"},
      {{"--sim", testing::test_scenario("yabiao.json"), "run", "yabiao", "count=2"},
       "押镖任务全部执行完毕"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[3]);
    PrintCapture printed;
    EXPECT_EQ(cli::run_cli(c.args), 0);
    ASSERT_FALSE(printed.lines().empty());
    EXPECT_EQ(printed.lines().back(), c.last_line);
  }
}

TEST(CliDailyTest, BadKeysAreUsageErrors) {
  const std::string file = testing::test_scenario("yabiao.json");
  for (const char* bad : {"count=3", "count=", "country=木叶森林", "stop_after=x"}) {
    PrintCapture printed;
    EXPECT_EQ(cli::run_cli({"--sim", file, "run", "yabiao", bad}), 2) << bad;
  }
  EXPECT_EQ(cli::run_cli({"--sim", file, "run", "alliance", "country=x"}), 2);
}

// The escort's password dialog closes only on the right text: the run gets
// to its end only when the password arrived whole, and no line shows it.
TEST(CliDailyTest, PasswordTypedThroughTheDeviceShellStaysOutOfTheLog) {
  std::ifstream in(testing::test_scenario("yabiao.json"));
  nlohmann::json doc = nlohmann::json::parse(in);
  doc["sequences"]["rolls"]["scenes"] = {"password"};
  const fs::path file = fs::temp_directory_path() / "quillet-cli-yabiao-password.json";
  std::ofstream(file) << doc.dump();
  PrintCapture printed;
  EXPECT_EQ(cli::run_cli({"--sim", file.string(), "run", "yabiao", "tow_password=1;rm a"}), 0);
  EXPECT_TRUE(printed.contains("输入二级密码（6位）..."));
  EXPECT_EQ(printed.lines().back(), "押镖任务全部执行完毕");
  for (const auto& line : printed.lines())
    EXPECT_EQ(line.find("rm a"), std::string::npos) << line;
  fs::remove(file);
}

}  // namespace
}  // namespace quillet
