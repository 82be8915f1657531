// The table of script kinds walked as every front end walks it: the command
// line starts each kind by its id with its defaults and answers bad values,
// and the pipeline builds its stages as scripts of the registry's kinds.
#include <gtest/gtest.h>

#include <set>

#include "cli/cli_app.h"
#include "scripts/arena/arena_script.h"
#include "scripts/common/script_registry.h"
#include "scripts/daily/alliance_script.h"
#include "scripts/daily/daily_stages.h"
#include "scripts/daily/ninja_fragments_script.h"
#include "scripts/daily/sa_script.h"
#include "scripts/daily/yabiao_script.h"
#include "support/fake_runner.h"
#include "support/print_capture.h"
#include "support/sim_fixture.h"
#include "support/temp_dir.h"

namespace quillet {
namespace {

using testing::PrintCapture;

// Part of the contract with users: the command line's kind names, in the
// order Stop reaches them.
const std::vector<std::string> kKindIds = {
    "arena",      "dreamland",       "seal_trial",     "bond_duel",         "attack_defense",
    "twin_trial", "peak_trial",      "champion_trial", "alliance",          "yabiao",
    "sa",         "ninja_fragments", "ninja_talisman", "daily_combination", "hot_spring"};

TEST(ScriptRegistryTest, ListsEveryKindOnceInStopOrderWithItsWindowEntries) {
  std::vector<std::string> ids;
  std::set<std::pair<std::string, std::string>> entries;
  for (const ScriptKind& kind : script_kinds()) {
    ids.push_back(kind.id);
    EXPECT_FALSE(kind.entries.empty()) << kind.id;
    EXPECT_TRUE(kind.create) << kind.id;
    for (const LaunchEntry& entry : kind.entries)
      EXPECT_TRUE(entries.insert({entry.group, entry.label}).second) << entry.label;
    EXPECT_EQ(find_script_kind(kind.id), &kind);
  }
  EXPECT_EQ(ids, kKindIds);
  // The window's script lists without the debugging tasks: 2 arena, 7 rotating,
  // 7 daily and 4 pipeline entries.
  EXPECT_EQ(entries.size(), 20u);
  EXPECT_EQ(find_script_kind("fishing"), nullptr);
}

TEST(ScriptRegistryTest, EveryOptionsDefaultIsFilledInAndItsBadValuesAreRefused) {
  for (const ScriptKind& kind : script_kinds()) {
    const ScriptOptions filled = ScriptOptions{}.with_defaults(kind.options);
    std::string error;
    EXPECT_FALSE(options_from_text(kind.options, {{"no_such_key", "1"}}, error).has_value())
        << kind.id;
    EXPECT_EQ(error, "未知参数: no_such_key");
    for (const OptionSchema& schema : kind.options) {
      SCOPED_TRACE(kind.id + " " + schema.key);
      EXPECT_EQ(filled.has(schema.key), schema.fallback.has_value());
      std::string bad;
      if (schema.type == OptionType::kFlag || schema.type == OptionType::kNumber)
        bad = "x1";
      else if (!schema.allowed.empty() && !schema.script_judges)
        bad = "none_of_them";
      if (bad.empty())
        continue;
      error.clear();
      EXPECT_FALSE(options_from_text(kind.options, {{schema.key, bad}}, error).has_value());
      EXPECT_EQ(error, "参数 " + schema.key + " 的值无效: " + bad);
      for (const std::string& good : schema.allowed) {
        EXPECT_TRUE(options_from_text(kind.options, {{schema.key, good}}, error).has_value())
            << good;
      }
    }
  }
}

TEST(ScriptRegistryTest, EveryKindRunsFromTheCommandLineWithItsDefaults) {
  testing::TempDir records;
  // Each kind on its own scenario, stopped after a while of virtual time; the
  // sweep and the pipeline keep their record in the test's folder.
  const std::map<std::string, std::vector<std::string>> runs = {
      {"arena", {"arena.json"}},
      {"dreamland", {"dreamland.json"}},
      {"seal_trial", {"seal_trial.json"}},
      {"bond_duel", {"bond_duel.json"}},
      {"attack_defense", {"attack_defense.json"}},
      {"twin_trial", {"twin_trial.json"}},
      {"peak_trial", {"peak_trial.json"}},
      {"champion_trial", {"champion_trial.json"}},
      {"alliance", {"alliance.json"}},
      {"yabiao", {"yabiao.json"}},
      {"sa", {"sa.json"}},
      {"ninja_fragments", {"ninja_fragments.json", "record=" + records.file("sweep.sqlite3")}},
      {"ninja_talisman", {"ninja_talisman.json"}},
      {"daily_combination", {"daily_pipeline.json", "record=" + records.file("daily.sqlite3")}},
      {"hot_spring", {"hot_spring.json"}},
  };
  ASSERT_EQ(runs.size(), kKindIds.size());
  for (const std::string& id : kKindIds) {
    SCOPED_TRACE(id);
    const auto& run = runs.at(id);
    std::vector<std::string> args = {"--sim", testing::test_scenario(run[0]), "run", id,
                                     "stop_after=5"};
    args.insert(args.end(), run.begin() + 1, run.end());
    PrintCapture printed;
    EXPECT_EQ(cli::run_cli(args), 0);
    EXPECT_FALSE(printed.lines().empty());
    EXPECT_EQ(cli::run_cli({"--sim", testing::test_scenario(run[0]), "run", id, "no_such_key=1"}),
              2);
    EXPECT_TRUE(printed.contains("未知参数: no_such_key"));
  }
  PrintCapture printed;
  EXPECT_EQ(cli::run_cli({"--sim", testing::test_scenario("arena.json"), "run"}), 2);
  std::string usage;
  for (const std::string& line : printed.lines())
    usage += line;
  for (const std::string& id : kKindIds)
    EXPECT_NE(usage.find(id), std::string::npos) << id;
}

TEST(ScriptRegistryTest, ThePipelinesStagesAreScriptsOfTheRegistrysKinds) {
  auto runner = std::make_shared<testing::FakeRunner>();
  Runtime runtime = Runtime::system();
  runtime.runner = runner;
  DailyCombinationOptions options;
  options.device_id = "emulator-5554";
  options.adb_path = "/opt/adb";
  options.tow_password = "12ab";
  options.country = "木叶森林";
  options.force_sweep = true;
  options.arena_settings.max_matches = 3;
  const DailyStageFactories stages = default_daily_stages();

  auto escort = object_of<YabiaoScript>(stages.escort(options, runtime));
  ASSERT_TRUE(escort);
  EXPECT_TRUE(escort->double_run);
  EXPECT_NE(object_of<AllianceScript>(stages.alliance(options, runtime)), nullptr);
  auto survival = object_of<SaScript>(stages.survival(options, runtime));
  ASSERT_TRUE(survival);
  EXPECT_EQ(survival->country, std::optional<std::string>("木叶森林"));
  auto sweep = object_of<NinjaFragmentsScript>(stages.fragments(options, runtime));
  ASSERT_TRUE(sweep);
  EXPECT_TRUE(sweep->force_sweep);
  auto arena = object_of<ArenaScript>(stages.arena(options, runtime));
  ASSERT_TRUE(arena);
  EXPECT_TRUE(arena->options.advanced_mode);  // the stage plays the advanced arena
  EXPECT_EQ(arena->options.max_matches, 3);
  EXPECT_EQ(arena->adb_path, "/opt/adb");
}

}  // namespace
}  // namespace quillet
