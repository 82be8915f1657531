// The fragment sweep on the simulated game: the stamina claim, both ways
// into a ninja's stages, the record of the game day, and the buy-stamina
// dialog that ends the task whenever it shows.
#include <gtest/gtest.h>

#include <fstream>

#include "scripts/daily/ninja_fragments_script.h"
#include "scripts/daily/sqlite_connection.h"
#include "support/temp_dir.h"
#include "support/trial_fixture.h"
#include "utils/local_time.h"

namespace quillet {
namespace {

using testing::trial_scenario;
using Lines = std::vector<std::string>;
using SweepRun = testing::TrialRun<NinjaFragmentsScript>;

const char* const kFragmentsAllDone = "所有忍者扫荡完成，已退出忍者碎片脚本";
const char* const kShortage = "体力不足，停止忍者碎片扫荡任务";
const std::string kSaodang1 = "685,608";  // centre of the follow-up sweep button

// The sweep's scenario starting at a local time, with the ninja search
// giving `results` in turn (the last one repeats).
sim::Scenario sweep_scenario(const std::string& start_time, const Lines& results = {}) {
  auto scenario = trial_scenario("ninja_fragments.json");
  scenario.start_time = parse_local_iso(start_time);
  if (!results.empty())
    scenario.sequences["results"] = {results, false};
  return scenario;
}

size_t count_prefix(SweepRun& run, const std::string& prefix) {
  size_t count = 0;
  for (const auto& line : run.lines())
    count += line.rfind(prefix, 0) == 0;
  return count;
}

std::map<std::string, std::string> rows(const std::string& path) {
  std::map<std::string, std::string> found;
  for (const auto& ninja : sweep_ninjas()) {
    if (auto at = SweepRecord(path).swept_at(ninja.name))
      found[ninja.name] = *at;
  }
  return found;
}

class NinjaFragmentsTest : public ::testing::Test {
 protected:
  std::string record_path() const { return dir.file("runs/ninja_fragments.sqlite3"); }
  // One run to its end; the lines are the run's.
  std::unique_ptr<SweepRun> sweep(sim::Scenario scenario, bool force = false,
                                  std::optional<std::string> path = {}) {
    auto run = std::make_unique<SweepRun>(std::move(scenario));
    run->make(std::nullopt, force, path.value_or(record_path()));
    EXPECT_FALSE(run->run());
    EXPECT_FALSE(run->script->running);
    return run;
  }
  testing::TempDir dir;
};

// Three runs on one record: yesterday 23:00, today 04:00 and 05:00.
TEST_F(NinjaFragmentsTest, SweepsEveryNinjaAndSkipsThemUntilTheGameDayTurns) {
  auto evening = sweep(sweep_scenario("2026-12-14T23:00:00"));
  EXPECT_EQ(evening->count("开始领取体力"), 1u);
  EXPECT_EQ(evening->count("点击 get.png: (855, 424)"), 2u);  // both gifts, then the close
  EXPECT_EQ(evening->count("领取体力流程结束"), 1u);
  EXPECT_EQ(evening->count("识别到炼化，使用炼化入口"), 8u);
  EXPECT_EQ(evening->count("识别到升星，使用升星入口"), 7u);
  EXPECT_EQ(count_prefix(*evening, "已记录忍者碎片扫荡完成: "), 15u);
  EXPECT_EQ(evening->lines().back(), kFragmentsAllDone);
  EXPECT_EQ(evening->session.device->current_scene(), "main");
  // Each search types its key into a box cleared first.
  EXPECT_EQ(evening->session.device->typed_text(), "sjsnp");
  const auto recorded = rows(record_path());
  ASSERT_EQ(recorded.size(), 15u);
  for (const auto& [ninja, at] : recorded)
    EXPECT_EQ(at.rfind("2026-12-14T23:0", 0), 0u) << ninja << " " << at;

  auto at_four = sweep(sweep_scenario("2026-12-15T04:00:00"));
  for (const auto& ninja : sweep_ninjas())
    EXPECT_EQ(at_four->count("跳过已扫荡忍者: " + ninja.name), 1u) << ninja.name;
  EXPECT_EQ(count_prefix(*at_four, "开始扫荡忍者碎片: "), 0u);
  EXPECT_EQ(at_four->lines().back(), kFragmentsAllDone);

  // A new game day: nothing is skipped (these ninjas show no entry, so
  // nothing is swept or recorded either).
  auto at_five = sweep(sweep_scenario("2026-12-15T05:00:00", {"ninja_none"}));
  EXPECT_EQ(count_prefix(*at_five, "跳过已扫荡忍者: "), 0u);
  EXPECT_EQ(count_prefix(*at_five, "开始扫荡忍者碎片: "), 15u);
  EXPECT_EQ(at_five->count("未识别到炼化和升星，跳过当前忍者"), 15u);
  EXPECT_EQ(count_prefix(*at_five, "已记录忍者碎片扫荡完成: "), 0u);
  EXPECT_EQ(rows(record_path()), recorded);
}

TEST_F(NinjaFragmentsTest, ForceSweepsNinjasSweptTodayAndRewritesThem) {
  SweepRecord record(record_path());
  for (const auto& ninja : sweep_ninjas())
    record.record(ninja.name, "old", *parse_local_iso("2026-12-15T05:10:00"));
  auto forced = sweep(
      sweep_scenario("2026-12-15T05:30:00", {"ninja_refine", "ninja_star", "ninja_none"}), true);
  EXPECT_EQ(count_prefix(*forced, "跳过已扫荡忍者: "), 0u);
  EXPECT_EQ(count_prefix(*forced, "开始扫荡忍者碎片: "), 15u);
  EXPECT_EQ(count_prefix(*forced, "已记录忍者碎片扫荡完成: "), 2u);
  SqliteConnection connection(record_path());
  EXPECT_EQ(connection.query_text("SELECT COUNT(*) FROM ninja_fragment_sweeps WHERE swept_at "
                                  "LIKE '2026-12-15T05:3%' AND search_key != 'old'"),
            "2");
  EXPECT_EQ(connection.query_text("SELECT search_key FROM ninja_fragment_sweeps WHERE "
                                  "ninja_name = ?1",
                                  {"志乃[疾风传]"}),
            "znjfz");
}

TEST_F(NinjaFragmentsTest, StagesTakeTheirFollowUpSweepsUntilNoneIsLeft) {
  auto scenario = sweep_scenario("2026-12-14T23:00:00", {"ninja_refine", "ninja_none"});
  scenario.sequences["stage_lists"] = {{"list_1", "list_2", "list_3", "list_empty"}, false};
  auto run = sweep(std::move(scenario));
  // Follow-up taps counted per stage, by the stage list they came after.
  std::map<std::string, int> follow_ups;
  std::string stage;
  for (const auto& event : run->session.device->events()) {
    if (event.kind != "tap")
      continue;
    if (event.scene.rfind("list_", 0) == 0 && event.args == Lines{"355", "305"})
      stage = event.scene;
    if (event.args[0] + "," + event.args[1] == kSaodang1)
      ++follow_ups[stage];
  }
  EXPECT_EQ(follow_ups, (std::map<std::string, int>{{"list_2", 1}, {"list_3", 2}}));
  EXPECT_EQ(run->count("未识别到阶段模板，点击返回位置: (580, 370)"), 1u);
  EXPECT_EQ(rows(record_path()).size(), 1u);
  EXPECT_EQ(run->lines().back(), kFragmentsAllDone);
}

TEST_F(NinjaFragmentsTest, AStageBelowItsThresholdCountsAsNoneLeft) {
  auto scenario = sweep_scenario("2026-12-14T23:00:00", {"ninja_refine", "ninja_none"});
  scenario.sequences["stage_lists"] = {{"list_weak"}, false};
  // The faded stage still matches well, just under the stage threshold.
  {
    scenario.start = "list_weak";
    auto shown = sim::make_sim_session(scenario).device->screen();
    ImageRecognizer recognizer("assets/templates/ninja_fragments");
    auto found = recognizer.recognize(shown, "1.png", 0.5);
    ASSERT_TRUE(found);
    EXPECT_GE(found->confidence, 0.93);
    EXPECT_LT(found->confidence, 0.95);
    scenario.start = "main";
  }
  auto run = sweep(std::move(scenario));
  EXPECT_EQ(run->count("未识别到 1.png、2.png 或 3.png，停止一键扫荡忍者碎片任务"), 1u);
  EXPECT_EQ(run->count("未识别到阶段模板，点击返回位置: (580, 370)"), 1u);
  EXPECT_EQ(count_prefix(*run, "点击 1.png"), 0u);
  EXPECT_EQ(rows(record_path()).count("宁次[疾风传]"), 1u);
  EXPECT_EQ(run->lines().back(), kFragmentsAllDone);
}

TEST_F(NinjaFragmentsTest, NoChanceRecordsTheNinjaAndEndsTheWholeTask) {
  struct Case {
    const char* entry;
    const char* seen_line;
  };
  const Case cases[] = {
      {"ninja_refine", "检测到 no_chance.png，当前忍者扫荡完成"},
      {"ninja_star", "检测到 no_chance.png，体力不足"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    testing::TempDir own;
    auto scenario = sweep_scenario("2026-12-14T23:00:00", {c.entry});
    scenario.counters["stamina"] = 0;
    auto run = sweep(std::move(scenario), false, own.file("record.sqlite3"));
    EXPECT_EQ(run->count(c.seen_line), 1u);
    EXPECT_EQ(run->lines().back(), kShortage);
    EXPECT_EQ(count_prefix(*run, "开始扫荡忍者碎片: "), 1u);
    EXPECT_EQ(rows(own.file("record.sqlite3")).size(), 1u);
  }
}

TEST_F(NinjaFragmentsTest, BuyStaminaDialogInAWaitIsDeclinedAndEndsTheTask) {
  // The dialog shows shortly after a line, in the wait that follows it.
  struct Case {
    const char* after_line;
    double delay;
    size_t recorded;  // only the ninjas already done count
  };
  const Case cases[] = {
      {"开始扫荡忍者碎片: 志乃[疾风传]", 0.3, 1},  // in the wait after the search tap
      {"点击 lianhua.png: (960, 326)", 1.0, 0},    // in the first stage's wait
      {"体力充足，等待扫荡完成...", 1.0, 1},       // star-up: after the one-click sweep
  };
  const auto scenario = sweep_scenario("2026-12-14T23:00:00");
  testing::TempDir probe_dir;
  SweepRun probe(scenario);
  probe.make(std::nullopt, false, probe_dir.file("probe.sqlite3"));
  probe.run(70);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after_line);
    testing::TempDir own;
    auto at = probe.time_of(c.after_line);
    ASSERT_TRUE(at);
    const double shown_at = *at + c.delay;
    auto with_dialog = scenario;
    with_dialog.popups.push_back({shown_at, "buy_power"});
    auto run = sweep(std::move(with_dialog), false, own.file("record.sqlite3"));
    EXPECT_EQ(run->count("检测到 buy_power.png，执行停止流程"), 1u);
    EXPECT_EQ(run->count("点击 dont_buy.png: (565, 447)"), 1u);
    EXPECT_EQ(run->count(kFragmentsAllDone), 0u);
    EXPECT_EQ(rows(own.file("record.sqlite3")).size(), c.recorded);
    // Declined, dismissed, backed out and closed; nothing after that.
    const auto taps = run->taps();
    ASSERT_GE(taps.size(), 5u);
    EXPECT_EQ(Lines(taps.end() - 5, taps.end()),
              (Lines{"565,447", "580,370", "580,370", "40,40", "1244,35"}));
    const auto events = run->session.device->events();
    EXPECT_EQ(events[events.size() - 5].scene, "buy_power");
  }
}

TEST_F(NinjaFragmentsTest, WithoutItsRecordTheSweepStillRuns) {
  std::ofstream(dir.file("runs")) << "a file where the folder belongs";
  auto run = sweep(sweep_scenario("2026-12-14T23:00:00", {"ninja_star", "ninja_none"}), false,
                   record_path());
  EXPECT_EQ(count_prefix(*run, "忍者碎片扫荡记录不可用，本次不记录: "), 1u);
  EXPECT_EQ(run->count("志乃[疾风传]扫荡完成，返回搜索界面"), 0u);
  EXPECT_EQ(run->count("宁次[疾风传]扫荡完成，返回搜索界面"), 1u);
  EXPECT_EQ(count_prefix(*run, "已记录忍者碎片扫荡完成: "), 0u);
  EXPECT_EQ(run->lines().back(), kFragmentsAllDone);
}

TEST_F(NinjaFragmentsTest, EndsAtOnceAwayFromTheMainScreenOrWhenACaptureFails) {
  {
    auto scenario = sweep_scenario("2026-12-14T23:00:00");
    scenario.start = "ninja_list";
    auto run = sweep(std::move(scenario));
    EXPECT_EQ(run->lines().back(), "未检测到主界面，停止一键扫荡忍者碎片任务");
    EXPECT_TRUE(run->taps().empty());
  }
  {
    auto scenario = sweep_scenario("2026-12-14T23:00:00");
    scenario.faults.capture_failures.push_back({30, 40});
    auto run = sweep(std::move(scenario));
    EXPECT_EQ(run->lines().back(), "截图失败，停止一键扫荡忍者碎片任务");
    for (const auto& event : run->session.device->events())
      EXPECT_LT(event.time, 30.5) << event.kind;
  }
}

}  // namespace
}  // namespace quillet
