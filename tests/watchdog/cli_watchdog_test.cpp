// `quillet-cli run` under its watchdog and `quillet-cli report`, on the
// simulated game in virtual time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <zip.h>
#include <nlohmann/json.hpp>

#include "cli/cli_app.h"
#include "support/print_capture.h"
#include "support/sim_fixture.h"
#include "support/temp_dir.h"
#include "watchdog/evidence_store.h"

namespace quillet {
namespace {

// The daily_pipeline game as an app that crashes at `crash_at`.
std::string crashing_game(const testing::TempDir& dir, double crash_at) {
  std::ifstream in(testing::test_scenario("daily_pipeline.json"));
  auto scenario = nlohmann::json::parse(in);
  scenario["game"] = {{"package", "com.game.ninja"}, {"main", "main_a"}};
  scenario["faults"] = {{"crash", {{{"at", crash_at}}}}};
  const std::string path = dir.file("game.json");
  std::ofstream(path) << scenario.dump();
  return path;
}

TEST(CliWatchdog, ARunBeginsAgainAfterTheGameCrashedAndLeavesItsEvidence) {
  testing::TempDir dir;
  testing::PrintCapture printed;
  const std::string errors = dir.file("errors");
  EXPECT_EQ(cli::run_cli({"--sim", crashing_game(dir, 8), "run", "alliance",
                          "game_package=com.game.ninja", "game_activity=.MainActivity",
                          "errors_dir=" + errors}),
            0);
  EXPECT_EQ(printed.count_prefix("[看门狗] 检测到游戏已退出"), 1u);
  EXPECT_TRUE(printed.contains("[看门狗] 恢复完成，重新开始联军试炼"));
  EXPECT_TRUE(printed.contains("本次联军试炼：胜利"));
  EXPECT_EQ(EvidenceStore(errors).folders().size(), 1u);
}

TEST(CliWatchdog, WatchdogFalseRunsUnwatchedAndABadPackageIsRefused) {
  testing::TempDir dir;
  testing::PrintCapture printed;
  const std::string game = crashing_game(dir, 1e6);
  EXPECT_EQ(cli::run_cli({"--sim", game, "run", "alliance", "watchdog=false"}), 0);
  EXPECT_EQ(printed.count_prefix("[看门狗]"), 0u);
  EXPECT_EQ(cli::run_cli({"--sim", game, "run", "alliance", "game_package=a;reboot"}), 2);
  EXPECT_EQ(cli::run_cli({"--sim", game, "run", "alliance", "watchdog=maybe"}), 2);
}

TEST(CliWatchdog, ReportWritesAZipWithTheDevicesModel) {
  testing::TempDir dir;
  testing::PrintCapture printed;
  const std::string zip_path = dir.file("report.zip");
  EXPECT_EQ(cli::run_cli({"--sim", testing::demo_scenario(), "report", zip_path}), 0);
  EXPECT_TRUE(printed.contains("问题报告已导出: " + zip_path));
  int error = 0;
  zip_t* zip = zip_open(zip_path.c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(zip, nullptr);
  EXPECT_GE(zip_name_locate(zip, "device.txt", 0), 0);
  EXPECT_GE(zip_name_locate(zip, "config.json", 0), 0);
  zip_close(zip);
  EXPECT_EQ(cli::run_cli({"--sim", testing::demo_scenario(), "report"}), 2);
}

}  // namespace
}  // namespace quillet
