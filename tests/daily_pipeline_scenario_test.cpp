// The daily pipeline on its real stages, in virtual time on one simulated
// game: the alliance trial, the survival adventure and one arena match in
// turn, each stage's own lines inside the pipeline's; a stop in the middle of
// the adventure; and the arena entry's fallback point on the way to the arena.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "scripts/daily/daily_stages.h"
#include "support/print_capture.h"
#include "support/sim_fixture.h"

namespace quillet {
namespace {

using Lines = std::vector<std::string>;

const char* const kPipelineStopped = "日常组合技脚本已停止";
const std::string kPipelineCloseIcon = "1206,46";
const std::string kAdventureEntry = "385,335";  // centre of sa_pre_2.png in the scenario

// Virtual seconds after which a run is stopped, so a stage that never ends
// fails its test instead of hanging it.
constexpr double kDeadline = 3000;

// A pipeline on the real stages and the daily_pipeline scenario (changed by
// `tweak`): the arena stage after the adventure, one match long.
struct PipelineOnTheGame {
  testing::PrintCapture printed;
  sim::SimSession session;
  std::shared_ptr<DailyCombinationScript> pipeline;

  explicit PipelineOnTheGame(int arena_entry,
                             const std::function<void(sim::Scenario&)>& tweak = {}) {
    auto scenario = sim::load_scenario_file(testing::test_scenario("daily_pipeline.json"));
    if (tweak)
      tweak(scenario);
    scenario.counters["arena_entry"] = arena_entry;
    session = sim::make_sim_session(std::move(scenario));
    DailyCombinationOptions options;
    options.include_arena = true;
    options.skip_ninja_fragments = true;
    options.arena_settings.max_matches = 1;
    pipeline = make_daily_combination(std::move(options), session.runtime);
    session.clock->call_at(kDeadline, [this] { pipeline->stop(); });
  }

  size_t count(const std::string& line) {
    const Lines all = printed.lines();
    return static_cast<size_t>(std::count(all.begin(), all.end(), line));
  }
  size_t count_prefix(const std::string& prefix) { return printed.count_prefix(prefix); }
  // Fails unless every one of `expected` was printed, each after the one before.
  void expect_in_order(const Lines& expected) {
    const Lines all = printed.lines();
    auto from = all.begin();
    for (const auto& line : expected) {
      auto found = std::find(from, all.end(), line);
      ASSERT_NE(found, all.end()) << "missing or out of order: " << line;
      from = found + 1;
    }
  }
  Lines taps_in(const std::string& scene) {
    Lines taps;
    for (const auto& event : session.device->events()) {
      if (event.kind == "tap" && event.scene == scene)
        taps.push_back(event.args[0] + "," + event.args[1]);
    }
    return taps;
  }
};

const Lines kAllianceStage = {
    "\n[阶段1/4] 开始执行联军试炼...",
    "开始执行忍界联军日常任务",
    "本次联军试炼：胜利",
    "忍界联军日常任务执行完毕",
    "[阶段1/4] 联军试炼执行完成",
    "[确认] 联军试炼执行完毕，已回到主界面",
};
const Lines kSurvivalStart = {"\n[阶段2/4] 开始执行生存探险...", "开始执行生存探险任务",
                              "生存探险进入成功，开始选择国家"};
const Lines kSurvivalEnd = {"生存探险任务执行完毕", "已成功返回主界面",
                            "[阶段2/4] 生存探险执行完成"};

Lines joined(std::initializer_list<Lines> parts) {
  Lines all;
  for (const auto& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(DailyPipelineScenarioTest, RunsTheRealStagesInTurnUpToTheArenaThroughEitherEntry) {
  struct Case {
    const char* name;
    int arena_entry;
    std::string arena_tap;  // in the daily-group menu
    Lines navigation;
  };
  const Case cases[] = {
      {"entry shown", 1, "785,335", {"检测到 jjc_pre_2.png（置信度: 1.00），点击: (785, 335)"}},
      {"entry missing",
       0,
       "790,520",
       {"未能检测到 jjc_pre_2.png", "[警告] 未能检测到jjc_pre_2.png，使用坐标(790, 520)代替"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PipelineOnTheGame game(c.arena_entry);
    game.pipeline->start();
    game.expect_in_order(
        joined({{"日常组合技脚本已启动", "执行顺序: 联军试炼 → 生存探险 → 竞技场",
                 "\n[准备阶段] 检查是否在日组主界面..."},
                kAllianceStage,
                kSurvivalStart,
                {"检测到生存探险主页，国家探险结束"},
                kSurvivalEnd,
                {"[确认] 生存探险执行完毕，已回到主界面", "\n[导航] 从主界面前往竞技场...",
                 "等待检测: jjc_pre_2.png..."},
                c.navigation,
                {"等待检测竞技场准备界面: jjc_ready.png...", "[导航] 已进入竞技场界面",
                 "[警告] 未提供竞技场验证器，跳过验证", "\n[阶段4/4] 开始执行竞技场（高阶模式）...",
                 "已达到参与场数上限 (1场)，停止脚本", "竞技场自动战斗脚本已停止",
                 "[阶段4/4] 竞技场执行完成", "日常组合技执行完成"}}));
    EXPECT_EQ(game.count_prefix("[阶段3/4]"), 0u);  // the sweep is left out
    EXPECT_EQ(game.count(kPipelineStopped), 0u);    // it ended on its own
    EXPECT_EQ(game.count("[警告] 未能检测到jjc_pre_2.png，使用坐标(790, 520)代替"),
              c.arena_entry ? 0u : 1u);
    // The adventure's entry and its back-out's close, then the arena entry
    // (or the point in its place), and the arena was reached through it.
    EXPECT_EQ(game.taps_in("daily_group"),
              (Lines{kAdventureEntry, kPipelineCloseIcon, c.arena_tap}));
    EXPECT_EQ(game.taps_in("ready").size(), 1u);
    EXPECT_FALSE(game.pipeline->running);
  }
}

// The trial was fought already today: the alliance only backs out, and the
// pipeline goes on with the adventure and the arena as on any day.
TEST(DailyPipelineScenarioTest, AnAllianceTrialFoughtTodayDoesNotEndThePipeline) {
  PipelineOnTheGame game(1, [](sim::Scenario& scenario) {
    scenario.scenes["accept"].sprites[0].on_tap = "trial_done";
  });
  game.pipeline->start();
  game.expect_in_order(
      joined({{"\n[阶段1/4] 开始执行联军试炼...", "未识别到战斗按钮1，视为今天已经挑战过联军试炼",
               "忍界联军日常任务执行完毕", "[阶段1/4] 联军试炼执行完成",
               "[确认] 联军试炼执行完毕，已回到主界面"},
              kSurvivalStart,
              kSurvivalEnd,
              {"[阶段4/4] 竞技场执行完成", "日常组合技执行完成"}}));
  EXPECT_EQ(game.count("本次联军试炼：胜利"), 0u);
  EXPECT_TRUE(game.taps_in("trial_battle").empty());
  EXPECT_EQ(game.taps_in("trial_done"), Lines{kPipelineCloseIcon});
}

TEST(DailyPipelineScenarioTest, AStopDuringTheAdventureLetsItBackOutAndRunsNothingLater) {
  struct Case {
    const char* name;
    std::string stop_on;  // the stop comes with the adventure's tap in this scene
    Lines after_stop;     // the inputs the device hears after it
    std::string back_out_result;
    std::string last_scene;
  };
  const Case cases[] = {
      {"after its card",
       "sa_card",
       {"tap " + kPipelineCloseIcon + " on sa_home",
        "tap " + kPipelineCloseIcon + " on daily_group"},
       "已成功返回主界面",
       "main_b"},
      // No close icon in a battle: both of the back-out's taps go to the
      // corner, the game stays away from the main screen, and still no
      // later stage follows.
      {"in its battle",
       "sa_home",
       {"tap 1240,35 on sa_fighting", "tap 1240,35 on sa_fighting"},
       "警告: 未能确认回到主界面",
       "sa_fighting"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PipelineOnTheGame game(1);
    std::optional<double> stopped_at;
    // The stop comes from outside the device's call, as the window's would.
    game.session.device->set_event_listener([&](const sim::InputEvent& event) {
      if (event.kind == "tap" && event.scene == c.stop_on && !stopped_at) {
        stopped_at = event.time;
        game.session.clock->call_after(0, [&] { game.pipeline->stop(); });
      }
    });
    game.pipeline->start();
    ASSERT_TRUE(stopped_at);
    game.expect_in_order(
        joined({kAllianceStage,
                kSurvivalStart,
                {kPipelineStopped, "生存探险任务执行完毕", "返回菜单界面...", "返回主界面...",
                 c.back_out_result, "[阶段2/4] 生存探险执行完成"}}));
    EXPECT_EQ(game.printed.lines().back(), "[阶段2/4] 生存探险执行完成");
    EXPECT_EQ(game.count(kPipelineStopped), 1u);
    EXPECT_EQ(game.count("检测到生存探险主页，国家探险结束"), 0u);  // its loop was cut short
    for (const char* later :
         {"[确认] 生存探险", "[警告] 生存探险", "\n[导航]", "\n[阶段4/4]", "日常组合技执行完成"})
      EXPECT_EQ(game.count_prefix(later), 0u) << later;
    // After the stop the device hears only the adventure's back-out; nothing
    // of the way to the arena reaches it.
    Lines after_stop;
    for (const auto& event : game.session.device->events()) {
      if (event.time > *stopped_at)
        after_stop.push_back(event.kind + " " + event.args[0] + "," + event.args[1] + " on " +
                             event.scene);
    }
    EXPECT_EQ(after_stop, c.after_stop);
    EXPECT_EQ(game.session.device->current_scene(), c.last_scene);
    EXPECT_FALSE(game.pipeline->running);
  }
}

}  // namespace
}  // namespace quillet
