#include <gtest/gtest.h>

#include "scripts/trials/champion_trial_script.h"
#include "support/trial_fixture.h"

namespace quillet {
namespace {

using testing::count_of;
using testing::in_order;
using testing::trial_scenario;
using Lines = std::vector<std::string>;
using ChampionRun = testing::TrialRun<ChampionTrialScript>;

const std::string kChampionStopped = "[冠军试炼] 已停止";
const std::string kStartButton = "1135,630";  // centre of the lobby's start button

sim::Scenario champion() {
  return trial_scenario("champion_trial.json");
}

TEST(ChampionTrialTest, OneMatchFromTheMainScreenOpensEachRoundWithItsScript) {
  ChampionRun run(champion());
  run.make(1, ArenaOptions{});
  EXPECT_EQ(run.run(), std::nullopt);
  EXPECT_TRUE(
      in_order(run.lines(), {
                                "[冠军试炼] 请使用 1280×720；脚本会从主界面进入，或直接在大厅开始",
                                "[冠军试炼] 从主界面进入冠军试炼",
                                "[冠军试炼] 已在大厅",
                                "[冠军试炼] 尝试领取奖励",
                                "[冠军试炼] 关闭领取奖励弹窗",
                                "[冠军试炼] 已点击开始比赛，等待匹配",
                                "[冠军试炼] 进入第 1 局，执行 1手断1手",
                                "[冠军试炼] 进入第 2 局，执行 1手断1手",
                                "[冠军试炼] 进入第 3 局，执行 1手断1手",
                                "[冠军试炼] 完成第 1 场完整战斗（获得冠军），累计 1 场",
                                "[冠军试炼] 已达到完整战斗场次目标（1 场），停止",
                            }));
  EXPECT_EQ(run.lines().back(), kChampionStopped);
  EXPECT_EQ(run.script->match_count, 1);
  const auto taps = run.taps();
  ASSERT_FALSE(taps.empty());
  EXPECT_EQ(taps.front(), "665,403");  // 22 px above the tag's centre (665, 425)
  EXPECT_EQ(count_of(taps, "665,403"), 1u);
  // "1手断1手" taps the first slot twice, once per round.
  EXPECT_EQ(run.count("执行坐标脚本: 1手断1手"), 3u);
  EXPECT_EQ(count_of(taps, "700,657"), 6u);
  EXPECT_EQ(count_of(taps, kStartButton), 1u);
  // Nothing is sent once the target is reached.
  const double reached = *run.time_of("[冠军试炼] 已达到完整战斗场次目标（1 场），停止");
  for (const auto& event : run.session.device->events())
    EXPECT_LE(event.time, reached) << event.kind;
}

TEST(ChampionTrialTest, EachMatchClaimsTheRewardThatCameBackAndCountsToTheTarget) {
  ChampionRun run(champion());
  run.make(2, ArenaOptions{});
  EXPECT_EQ(run.run(), std::nullopt);
  EXPECT_EQ(run.count("[冠军试炼] 尝试领取奖励"), 2u);
  EXPECT_EQ(run.count("[冠军试炼] 已点击开始比赛，等待匹配"), 2u);
  EXPECT_TRUE(in_order(run.lines(), {"[冠军试炼] 完成第 1 场完整战斗（获得冠军），累计 1 场",
                                     "[冠军试炼] 尝试领取奖励",
                                     "[冠军试炼] 完成第 2 场完整战斗（获得冠军），累计 2 场",
                                     "[冠军试炼] 已达到完整战斗场次目标（2 场），停止"}));
  EXPECT_EQ(run.count("[冠军试炼] 进入第 1 局，执行 1手断1手"), 2u);
}

TEST(ChampionTrialTest, WithoutATargetItMatchesUntilStopped) {
  ChampionRun run(champion());
  run.make(0, ArenaOptions{});
  EXPECT_EQ(run.run(900), std::nullopt);
  EXPECT_GE(run.script->match_count, 3);
  for (const auto& line : run.lines())
    EXPECT_EQ(line.find("已达到完整战斗场次目标"), std::string::npos) << line;
  EXPECT_EQ(run.lines().back(), kChampionStopped);
}

TEST(ChampionTrialTest, AnOpponentWhoFleesBeforeTheStartCountsWithItsOwnWording) {
  auto scenario = champion();
  scenario.scenes["round"].timer->target = "flee";  // one look at the battle, then the lobby
  ChampionRun run(std::move(scenario));
  run.make(1, ArenaOptions{});
  EXPECT_EQ(run.run(), std::nullopt);
  EXPECT_EQ(run.count("[冠军试炼] 完成第 1 场完整战斗（等待开局时对手逃跑），累计 1 场"), 1u);
  EXPECT_EQ(run.count("[冠军试炼] 进入第 1 局，执行 1手断1手"), 0u);
  EXPECT_EQ(count_of(run.taps(), "700,657"), 0u);
  EXPECT_EQ(run.lines().back(), kChampionStopped);
}

TEST(ChampionTrialTest, MatchmakingBackInTheLobbyCountsNothingAndStartsAgain) {
  auto scenario = champion();
  scenario.sequences["matchmaking"] = {{"lobby", "round"}, false};
  scenario.scenes["matching"].timer->target = "@matchmaking";
  ChampionRun run(std::move(scenario));
  run.make(1, ArenaOptions{});
  EXPECT_EQ(run.run(), std::nullopt);
  EXPECT_EQ(run.count("[冠军试炼] 已点击开始比赛，等待匹配"), 2u);
  EXPECT_EQ(count_of(run.taps(), kStartButton), 2u);
  EXPECT_EQ(run.script->match_count, 1);
  EXPECT_EQ(run.count("[冠军试炼] 完成第 1 场完整战斗（获得冠军），累计 1 场"), 1u);
  EXPECT_EQ(run.lines().back(), kChampionStopped);
}

// A popup over a battle is closed like any other and moves the phase to the
// lobby's: the lobby that follows does not close that match (it would count
// as the opponent's flight from the battle phase), and only the next counts.
TEST(ChampionTrialTest, ARewardPopupDuringABattleStillSwitchesThePhase) {
  auto scenario = champion();
  auto& battle = scenario.scenes["battle"];
  battle.on_enter["battles"] = 1;
  battle.timer->target = "?first_battle";
  sim::Branch first_battle;
  first_battle.counter = "battles";
  first_battle.cases.push_back({sim::Condition{"battles", 1, 1}, "battle_popup"});
  first_battle.otherwise = "@rounds";
  scenario.branches["first_battle"] = first_battle;
  auto popup = battle;
  popup.name = "battle_popup";  // renders are kept by scene name
  popup.on_enter.clear();
  popup.timer.reset();
  popup.sprites.push_back(scenario.scenes["popup"].sprites.back());
  popup.taps = scenario.scenes["popup"].taps;
  popup.taps[0].target = "lobby";  // the match ends with the popup
  scenario.scenes["battle_popup"] = popup;
  ChampionRun run(std::move(scenario));
  run.make(1, ArenaOptions{});
  EXPECT_EQ(run.run(), std::nullopt);
  EXPECT_EQ(run.count("[冠军试炼] 关闭领取奖励弹窗"), 2u);  // the lobby's and the battle's
  EXPECT_EQ(run.count("[冠军试炼] 已点击开始比赛，等待匹配"), 2u);
  EXPECT_TRUE(
      in_order(run.lines(), {"[冠军试炼] 进入第 1 局，执行 1手断1手", "[冠军试炼] 关闭领取奖励弹窗",
                             "[冠军试炼] 已点击开始比赛，等待匹配",
                             "[冠军试炼] 完成第 1 场完整战斗（获得冠军），累计 1 场"}));
  EXPECT_EQ(run.script->match_count, 1);
  EXPECT_EQ(run.count("[冠军试炼] 完成第 1 场完整战斗（对手逃跑/直接返回大厅），累计 1 场"), 0u);
}

// The round's battle screen shows for one capture, then a screen nobody knows.
void glimpse_battle(sim::Scenario& scenario) {
  auto glimpse = scenario.scenes["battle"];
  glimpse.name = "glimpse";
  glimpse.timer.reset();
  glimpse.after_captures = sim::CaptureExit{1, "elsewhere"};
  scenario.scenes["glimpse"] = glimpse;
  scenario.scenes["round"].timer->target = "glimpse";
}

TEST(ChampionTrialTest, AStopWhileWaitingForTheRoundToStartIsNoFailure) {
  auto scenario = champion();
  glimpse_battle(scenario);
  ChampionRun run(std::move(scenario));
  run.make(1, ArenaOptions{});
  EXPECT_EQ(run.run(30), std::nullopt);
  double glimpsed = -1;
  for (const auto& event : run.session.device->record()) {
    if (event.kind == "capture" && event.scene == "glimpse")
      glimpsed = event.time;
  }
  ASSERT_GT(glimpsed, 0);
  EXPECT_LT(30 - glimpsed, 18.0);  // the stop came inside the wait
  for (const auto& line : run.lines())
    EXPECT_EQ(line.find("运行失败"), std::string::npos) << line;
  EXPECT_EQ(run.lines().back(), kChampionStopped);
}

TEST(ChampionTrialTest, EveryLimitEndsTheRunWithItsFailureLine) {
  struct Case {
    std::string name;
    std::function<void(sim::Scenario&)> change;
    std::string error;
    double at_least;  // seconds before the run may end
  };
  const std::vector<Case> cases = {
      {"no entry and no lobby", [](sim::Scenario& s) { s.start = "elsewhere"; },
       "冠军试炼未找到主界面入口，请先回到主界面或手动进入冠军试炼大厅", 90},
      {"matchmaking that never ends", [](sim::Scenario& s) { s.scenes["matching"].timer.reset(); },
       "冠军试炼匹配超过 180 秒", 180},
      {"no next round", [](sim::Scenario& s) { s.scenes["round"].timer->target = "elsewhere"; },
       "冠军试炼等待下一局超时", 60},
      {"a battle screen glimpsed once", [](sim::Scenario& s) { glimpse_battle(s); },
       "冠军试炼等待开局超时", 18},
      // Tapped every 2 s, and after 90 s given up on like any other screen.
      {"a round result that stays", [](sim::Scenario& s) { s.scenes["victory"].taps.clear(); },
       "冠军试炼结算后 90 秒未返回大厅", 90},
      {"a wide screen", [](sim::Scenario& s) { s = trial_scenario("wide_screen.json"); },
       "请将游戏分辨率设置为 1280×720", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto scenario = champion();
    c.change(scenario);
    ChampionRun run(std::move(scenario));
    run.make(1, ArenaOptions{});
    EXPECT_EQ(run.run(), c.error);
    const Lines lines = run.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "[冠军试炼] 运行失败：" + c.error);
    EXPECT_EQ(lines.back(), kChampionStopped);
    EXPECT_GE(*run.time_of(kChampionStopped), c.at_least);
    EXPECT_FALSE(run.script->running);
  }
}

TEST(ChampionTrialTest, TheOptionsKeepOnlyTheRoundScript) {
  auto session = sim::make_sim_session(champion());
  ArenaOptions options;
  options.selected_scripts = {"开局2手奥义"};
  options.selected_ninjas = {"1"};
  options.enable_ultimates = true;
  options.beg_in_battle = true;
  options.beg_template = "求饶";
  options.obito_ultimate = true;
  options.max_matches = 7;
  ChampionTrialScript script("", "adb", -3, options, session.runtime);
  EXPECT_EQ(script.max_matches, 0);
  EXPECT_EQ(script.options.selected_scripts, std::vector<std::string>{"1手断1手"});
  EXPECT_TRUE(script.options.selected_ninjas.empty());
  EXPECT_TRUE(script.options.advanced_mode);
  EXPECT_FALSE(script.options.enable_ultimates || script.options.beg_in_battle ||
               script.options.obito_ultimate);
  EXPECT_FALSE(script.options.beg_template);
  EXPECT_EQ(script.options.max_matches, 0);
  EXPECT_TRUE(session.device->record().empty());
}

}  // namespace
}  // namespace quillet
