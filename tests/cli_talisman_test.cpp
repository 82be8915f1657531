#include <gtest/gtest.h>

#include "cli/cli_app.h"
#include "support/print_capture.h"
#include "utils/resource_path.h"

namespace quillet {
namespace {

using testing::PrintCapture;

const std::string kTalismanScenario = get_resource_path("tests/scenarios/ninja_talisman.json");

// The wishes run without end: stop_after ends them, the bag's end ends them
// on its own; the password is taken and never printed.
TEST(CliTalismanTest, RunsUntilStoppedOrUntilTheBagCannotBeCleared) {
  {
    PrintCapture printed;
    EXPECT_EQ(cli::run_cli({"--sim", kTalismanScenario, "run", "ninja_talisman",
                            "tow_password=9x8y", "stop_after=5"}),
              0);
    EXPECT_TRUE(printed.contains("[忍符] 开始自动抽取忍符"));
    EXPECT_TRUE(printed.contains("[忍符] 右侧达摩亮度 95.0 / 左侧 60.0 -> 普通"));
    EXPECT_FALSE(printed.contains("[忍符] 检测到忍符背包已满，开始清理"));
    EXPECT_EQ(printed.lines().back(), "[忍符] 自动抽取忍符已停止");
  }
  {
    PrintCapture printed;
    EXPECT_EQ(cli::run_cli({"--sim", kTalismanScenario, "run", "ninja_talisman"}), 0);
    EXPECT_TRUE(printed.contains("[忍符] 本次共选择 8 个紫色 1 级材料"));
    EXPECT_EQ(printed.lines().back(), "[忍符] 自动抽取忍符已停止");
  }
  for (const char* bad : {"password=1", "stop_after=x"}) {
    PrintCapture printed;
    EXPECT_EQ(cli::run_cli({"--sim", kTalismanScenario, "run", "ninja_talisman", bad}), 2) << bad;
  }
}

}  // namespace
}  // namespace quillet
