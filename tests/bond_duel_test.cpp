#include <gtest/gtest.h>

#include "scripts/trials/bond_duel_script.h"
#include "support/trial_fixture.h"

namespace quillet {
namespace {

using testing::count_of;
using testing::trial_scenario;
using Lines = std::vector<std::string>;
using BondRun = testing::TrialRun<BondDuelScript>;

const std::string kBondDuelStopped = "[羁绊对决] 已停止";
const std::string kAllClaimed = "[羁绊对决] 五个奖励全部领完，本次运行不再检查奖励";
const std::string kMatchPoint = "1214,650";
const Lines kChestPoints = {"666,665", "850,666", "935,666", "1020,666", "1105,666"};

std::string claim_line(int chest) {
  return "[羁绊对决] 领取第" + std::to_string(chest) + "个箱子，是否领完以画面标识为准";
}

sim::Scenario bond(const Lines& results = {"defeat"}) {
  auto scenario = trial_scenario("bond_duel.json");
  scenario.sequences["results"] = {results, true};
  return scenario;
}

void claim_all_before_start(sim::Scenario& scenario) {
  for (int chest = 1; chest <= 5; ++chest)
    scenario.counters["chest_" + std::to_string(chest)] = 1;
}

// The lobby's tap region of one chest (1-5).
sim::TapRegion& chest_tap(sim::Scenario& scenario, int chest) {
  return scenario.scenes["lobby"].taps.at(static_cast<size_t>(chest - 1));
}

TEST(BondDuelTest, ClaimsEveryChestInBarOrderThenMatchesAndNeverLooksAgain) {
  auto scenario = bond({"defeat"});
  // After each battle the last chest looks ready again: a run that has seen
  // all five claimed must not look at the bar any more.
  scenario.scenes["defeat"].on_enter["chest_5"] = -1;
  BondRun run(std::move(scenario));
  ArenaOptions options;
  options.stop_on_3_losses = true;
  run.make(options);
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.script->loss_count, 3);
  EXPECT_TRUE(run.script->all_rewards_claimed);
  double previous = 0;
  for (int chest = 1; chest <= 5; ++chest) {
    SCOPED_TRACE(chest);
    EXPECT_EQ(run.count(claim_line(chest)), 1u);
    const double at = *run.time_of(claim_line(chest));
    EXPECT_GE(at, previous);
    previous = at;
  }
  EXPECT_EQ(run.count(kAllClaimed), 1u);
  EXPECT_GT(*run.time_of(kAllClaimed), previous);
  EXPECT_GE(*run.time_of("[羁绊对决] 开始匹配"), *run.time_of(kAllClaimed));
  EXPECT_EQ(run.count("[羁绊对决] 开始匹配"), 3u);
  EXPECT_EQ(run.count("[羁绊对决] 已返回大厅，检查奖励"), 3u);
  EXPECT_EQ(run.count("[羁绊对决] 结算：0胜 3负"), 1u);
  const auto taps = run.taps();
  for (const auto& point : kChestPoints)
    EXPECT_EQ(count_of(taps, point), 1u) << point;
  EXPECT_EQ(count_of(taps, "640,620"), 5u);  // each popup closed
  EXPECT_EQ(count_of(taps, kMatchPoint), 3u);
  // The third loss stops the run in the lobby with no line of its own.
  EXPECT_EQ(run.lines().back(), kBondDuelStopped);
  EXPECT_EQ(run.lines()[run.lines().size() - 2], "[羁绊对决] 已返回大厅，检查奖励");
}

TEST(BondDuelTest, AllFiveClaimedMustBeSeenOnTwoLooksInARow) {
  auto scenario = bond({"victory"});
  claim_all_before_start(scenario);
  BondRun run(std::move(scenario));
  ArenaOptions options;
  options.stop_on_wins = 1;
  run.make(options);
  EXPECT_FALSE(run.run());
  const auto record = run.session.device->record();
  ASSERT_GE(record.size(), 3u);
  // The first look only counts; the second claims nothing and matches.
  EXPECT_EQ(record[0].kind, "capture");
  EXPECT_EQ(record[1].kind, "capture");
  EXPECT_EQ(record[2].kind, "tap");
  EXPECT_EQ(record[2].args[0] + "," + record[2].args[1], kMatchPoint);
  EXPECT_EQ(run.count(kAllClaimed), 1u);
  EXPECT_EQ(run.script->win_count, 1);
  EXPECT_EQ(run.lines().back(), kBondDuelStopped);
}

TEST(BondDuelTest, AChestWithoutPopupEndsTheRunOnItsFourthAttempt) {
  struct Case {
    std::string name;
    std::function<void(sim::Scenario&)> change;
    size_t taps;  // on the third chest before the run ends
  };
  const std::vector<Case> cases = {
      {"never pops up",
       [](sim::Scenario& s) {
         chest_tap(s, 3) = {chest_tap(s, 3).rect, "", {}, {}};
       },
       3},
      // The second tap brings a popup but the chest stays ready: the popup
      // clears the count, so three more taps without one are allowed.
      {"pops up once without claiming",
       [](sim::Scenario& s) {
         chest_tap(s, 3) = {chest_tap(s, 3).rect, "?chest_3_tries", {{"tries", 1}}, {}};
         sim::Branch branch;
         branch.counter = "tries";
         branch.cases.push_back({sim::Condition{"tries", 2, 2}, "popup"});
         branch.otherwise = "lobby";
         s.branches["chest_3_tries"] = branch;
       },
       5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto scenario = bond();
    c.change(scenario);
    BondRun run(std::move(scenario));
    run.make(ArenaOptions{});
    EXPECT_EQ(run.run(), std::string("奖励连续3次未弹出领取结果，请检查界面"));
    const auto taps = run.taps();
    EXPECT_EQ(count_of(taps, "935,666"), c.taps);
    EXPECT_EQ(count_of(taps, "666,665"), 1u);
    EXPECT_EQ(count_of(taps, "850,666"), 1u);
    EXPECT_EQ(count_of(taps, kMatchPoint), 0u);
    EXPECT_EQ(run.count(claim_line(3)), c.taps);
    EXPECT_EQ(run.lines().back(), kBondDuelStopped);
    EXPECT_FALSE(run.script->running);
  }
  // Without a popup the next tap on the same chest waits 8 s.
  auto scenario = bond();
  chest_tap(scenario, 3) = {chest_tap(scenario, 3).rect, "", {}, {}};
  BondRun run(std::move(scenario));
  run.make(ArenaOptions{});
  run.run();
  std::vector<double> tries;
  for (const auto& event : run.session.device->events()) {
    if (event.kind == "tap" && event.args[0] + "," + event.args[1] == "935,666")
      tries.push_back(event.time);
  }
  ASSERT_EQ(tries.size(), 3u);
  for (size_t i = 1; i < tries.size(); ++i)
    EXPECT_GE(tries[i] - tries[i - 1], 8.0);
}

TEST(BondDuelTest, MatchingEndsTheRunAfter180SecondsWithTheLobbyInView) {
  auto scenario = bond();
  claim_all_before_start(scenario);
  scenario.scenes["matching"].timer.reset();
  BondRun run(std::move(scenario));
  run.make(ArenaOptions{});
  EXPECT_EQ(run.run(), std::string("匹配3分钟未进入战斗，请检查游戏状态"));
  // One press and no second one while the lobby stays in view.
  EXPECT_EQ(run.taps(), Lines{kMatchPoint});
  const double pressed = run.tap_times("lobby").at(0);
  const double stopped = *run.time_of(kBondDuelStopped);
  EXPECT_GT(stopped - pressed, 180.0);
  EXPECT_LT(stopped - pressed, 185.0);
  EXPECT_EQ(run.lines().back(), kBondDuelStopped);
}

TEST(BondDuelTest, WinsOrLossesStopTheRunBackInTheLobby) {
  struct Case {
    Lines results;
    bool stop_on_3_losses;
    int stop_on_wins;
    int wins, losses;
  };
  const std::vector<Case> cases = {
      {{"victory", "defeat"}, false, 2, 2, 1},
      {{"defeat", "victory"}, true, 0, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wins * 10 + c.losses);
    auto scenario = bond(c.results);
    claim_all_before_start(scenario);
    BondRun run(std::move(scenario));
    ArenaOptions options;
    options.stop_on_3_losses = c.stop_on_3_losses;
    options.stop_on_wins = c.stop_on_wins;
    run.make(options);
    EXPECT_FALSE(run.run(5000));
    EXPECT_EQ(run.script->win_count, c.wins);
    EXPECT_EQ(run.script->loss_count, c.losses);
    EXPECT_EQ(run.count("[羁绊对决] 开始匹配"), static_cast<size_t>(c.wins + c.losses));
    EXPECT_EQ(run.count("[羁绊对决] 已执行战斗设置，等待结算（最长20分钟）"),
              static_cast<size_t>(c.wins + c.losses));
    EXPECT_EQ(run.lines().back(), kBondDuelStopped);
  }
}

}  // namespace
}  // namespace quillet
