// The timetable as config.json holds it, and `quillet-cli schedule` on the
// simulated game: bad entries refused with their line, the rest kept.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "cli/cli_app.h"
#include "config/config_codec.h"
#include "config/secret_store.h"
#include "memo_matcher.h"
#include "schedule/watched_runs.h"
#include "sim_runner.h"
#include "sim_session.h"
#include "support/print_capture.h"
#include "support/sim_fixture.h"
#include "support/temp_dir.h"
#include "timetable_fixture.h"
#include "utils/resource_path.h"

namespace quillet {
namespace {

using nlohmann::json;

TEST(TimetableInputTest, ABadEntryIsRefusedWithItsLineAndTheRestKept) {
  struct Case {
    json entry;
    std::string line;
  };
  const std::vector<Case> cases = {
      {{{"kind", "fishing"}, {"time", "05:00"}}, "定时任务 第2项: 未知脚本类型: fishing"},
      {{{"name", "夜场"}, {"kind", "arena"}, {"time", "25:00"}},
       "定时任务 夜场: 时间无效 (应为 HH:MM): 25:00"},
      {{{"kind", "arena"}, {"time", "7:5"}}, "定时任务 第2项 (arena): 时间无效 (应为 HH:MM): 7:5"},
      {{{"kind", "arena"}, {"time", "20:00"}, {"weekdays", {"mon", "funday"}}},
       "定时任务 第2项 (arena): 星期无效: funday (应为 mon、tue、wed、thu、fri、sat、sun)"},
      {{{"kind", "arena"}, {"time", "20:00"}, {"options", {{"max_matches", "x"}}}},
       "定时任务 第2项 (arena): 参数 max_matches 的值无效: x"},
      {{{"kind", "arena"}, {"time", "20:00"}, {"options", {{"colour", "red"}}}},
       "定时任务 第2项 (arena): 未知参数: colour"},
      {{{"kind", "arena"}}, "定时任务 第2项 (arena): 缺少时间 (time 或 game_day_start)"},
      {{{"kind", "arena"}, {"game_day_start", true}, {"offset_minutes", 2000}},
       "定时任务 第2项 (arena): offset_minutes 超出范围 (0-1439): 2000"},
      {{{"kind", "arena"}, {"time", "20:00"}, {"device", "a b;rm"}},
       "定时任务 第2项 (arena): 设备序列号无效: a b;rm"},
  };
  const json good = {
      {"name", "竞技场"},           {"kind", "arena"},
      {"device", "emulator-5554"},  {"time", "20:00"},
      {"weekdays", {"mon", "fri"}}, {"options", {{"max_matches", 3}, {"advanced_mode", true}}},
      {"grace_minutes", 30}};
  const json after = {{"kind", "daily_combination"},
                      {"game_day_start", true},
                      {"offset_minutes", 10},
                      {"enabled", false}};
  testing::TempDir folder;
  KeyFileSecretStore secrets((folder.path() / "secret.key").string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    AppConfig config;
    const auto report =
        apply_config_json(json{{"schedule", json::array({good, c.entry, after})}}, config, secrets);
    EXPECT_EQ(report.rejected, 1u);
    EXPECT_NE(std::find(report.lines.begin(), report.lines.end(), "加载配置失败: " + c.line),
              report.lines.end());
    ASSERT_EQ(config.schedule.size(), 2u);
    EXPECT_EQ(config.schedule[0].options, (std::map<std::string, std::string>{
                                              {"max_matches", "3"}, {"advanced_mode", "true"}}));
    EXPECT_EQ(config.schedule[0].when.weekdays, (std::set<int>{1, 5}));
    EXPECT_EQ(config.schedule[1].when.minutes_after_midnight(), 5 * 60 + 10);
    EXPECT_FALSE(config.schedule[1].enabled);
    // What was kept saves and loads back whole.
    std::string password_error;
    AppConfig reloaded;
    const auto again = apply_config_json(
        json::parse(config_to_json(config, secrets, password_error).dump()), reloaded, secrets);
    EXPECT_EQ(again.rejected, 0u);
    EXPECT_EQ(reloaded, config);
  }
}

TEST(TimetableInputTest, TheCommandLineRunsTheTimetableOnTheSimulatedGame) {
  testing::TempDir folder;
  const std::string file = (folder.path() / "timetable.json").string();
  // The demo's virtual day begins shortly before 00:30 local time.
  std::ofstream(file) << json{{"watchdog", false},
                              {"schedule",
                               {{{"name", "竞技场"},
                                 {"kind", "arena"},
                                 {"time", "00:30"},
                                 {"options", {{"max_matches", 1}}}},
                                {{"kind", "arena"}, {"time", "25:00"}}}}}
                             .dump();
  const std::string demo = get_resource_path("sim/scenarios/demo.json");
  testing::PrintCapture printed;
  EXPECT_EQ(cli::run_cli({"--sim", demo, "schedule", file, "stop_after=7200"}), 0);
  EXPECT_TRUE(printed.contains("[定时] 定时任务 第2项 (arena): 时间无效 (应为 HH:MM): 25:00"));
  EXPECT_TRUE(printed.contains("[定时] 已加载 1 项定时任务"));
  EXPECT_EQ(printed.count_prefix("[定时] 开始: 竞技场 (默认设备)，时段 "), 1u);
  EXPECT_TRUE(printed.contains("已达到参与场数上限 (1场)，停止脚本"));
  EXPECT_EQ(printed.count_prefix("[定时] 完成: 竞技场 (默认设备)，用时 "), 1u);
  EXPECT_EQ(printed.lines().back(), "[定时] 定时任务已停止");
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"schedule", file, "colour=red"},
        std::vector<std::string>{"schedule", (folder.path() / "none.json").string()},
        std::vector<std::string>{"schedule", file, "stop_after=-1"}}) {
    EXPECT_EQ(cli::run_cli([&] {
                auto args = bad;
                args.insert(args.begin(), {"--sim", demo});
                return args;
              }()),
              2);
  }
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

// Two simulated games on one virtual clock, one per serial.
struct TwoGames {
  std::shared_ptr<VirtualClock> clock;
  std::map<std::string, Runtime> runtimes;
  std::map<std::string, std::shared_ptr<sim::SimDevice>> devices;

  TwoGames(const std::string& scenario_file, const std::string& start) {
    testing::LocalZone zone_for_start;
    clock = std::make_shared<VirtualClock>(testing::local(start));
    for (const char* serial : {"emulator-5554", "emulator-5556"}) {
      auto scenario = sim::load_scenario_file(testing::test_scenario(scenario_file));
      scenario.devices = {{serial, "device"}};
      auto device = std::make_shared<sim::SimDevice>(std::move(scenario), clock);
      auto runner = std::make_shared<sim::SimRunner>(device, clock);
      Runtime runtime{runner, clock, std::make_shared<sim::MemoMatcher>()};
      runtime.hand_over = runner;
      runtimes[serial] = runtime;
      devices[serial] = device;
    }
  }
};

TEST(TimetableInputTest, DaysOfTheSimulatedGameOnTwoDevicesUnderTheWatchdog) {
  testing::LocalZone zone;
  TwoGames games("alliance.json", "2026-12-14T05:00");
  auto entry = [](const char* name, const char* kind, const char* device) {
    ScheduleEntry e = testing::daily_at(name, device, 6, 0);
    e.kind = kind;
    return e;
  };
  ScheduleEntry survival = entry("生存", "sa", "emulator-5554");
  survival.options = {{"country", "木叶森林"}};
  WatchdogSettings watchdog;  // no evidence folders
  auto make = watched_runs(
      "adb", "", [&games](const std::string& device) { return games.runtimes.at(device); },
      watchdog);
  testing::TimetableLog log;
  ScheduleRunner runner({entry("联军", "alliance", "emulator-5554"), survival,
                         entry("联军B", "alliance", "emulator-5556")},
                        games.clock, make, log);
  games.clock->call_at(3 * 24 * 3600, [&runner] { runner.stop(); });
  testing::PrintCapture printed;
  runner.run();
  std::map<std::string, int> started;
  for (const std::string& slot : log.started_slots)
    ++started[slot.substr(0, slot.find('@'))];
  EXPECT_EQ(started, (std::map<std::string, int>{{"联军", 3}, {"生存", 3}, {"联军B", 3}}));
  EXPECT_EQ(std::count(log.waited.begin(), log.waited.end(), "生存"), 3);
  EXPECT_TRUE(log.ends.empty()) << log.ends.front();
  EXPECT_EQ(printed.count_prefix("忍界联军日常任务执行完毕"), 6u);
  // Each device received its own runs' input.
  for (const auto& [serial, device] : games.devices)
    EXPECT_FALSE(device->events().empty()) << serial;
}

}  // namespace
}  // namespace quillet
