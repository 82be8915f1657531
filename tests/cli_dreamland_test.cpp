#include <gtest/gtest.h>

#include "cli/cli_app.h"
#include "support/print_capture.h"
#include "utils/resource_path.h"

namespace quillet {
namespace {

using testing::PrintCapture;

TEST(CliDreamlandTest, RunsUntilStopAfterAndRefusesKeysOfItsOwn) {
  const std::string file = get_resource_path("tests/scenarios/dreamland.json");
  {
    PrintCapture printed;
    EXPECT_EQ(cli::run_cli({"--sim", file, "run", "dreamland", "stop_after=12"}), 0);
    EXPECT_TRUE(printed.contains("识别: 2敌 1营"));
    EXPECT_TRUE(printed.contains("幻境探险脚本已停止"));
    const auto lines = printed.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "总探索层数: 1");
  }
  for (const char* bad : {"floor=2", "stop_after=x"}) {
    PrintCapture printed;
    EXPECT_EQ(cli::run_cli({"--sim", file, "run", "dreamland", bad}), 2) << bad;
  }
}

}  // namespace
}  // namespace quillet
