#include <gtest/gtest.h>

#include "scripts/trials/attack_defense_training_script.h"
#include "support/trial_fixture.h"

namespace quillet {
namespace {

using testing::trial_scenario;
using Lines = std::vector<std::string>;
using AttackRun = testing::TrialRun<AttackDefenseTrainingScript>;

sim::Scenario attack(const Lines& results) {
  auto scenario = trial_scenario("attack_defense.json");
  scenario.sequences["results"] = {results, true};
  return scenario;
}

TEST(AttackDefenseTest, RewardsPlaysDeathmatchToThreeWinsThenNormalToFiveMore) {
  AttackRun run(attack({"victory"}));
  run.make(ArenaOptions{}, "rewards");
  EXPECT_FALSE(run.run(5000));
  EXPECT_EQ(run.script->battle_count, 8);
  EXPECT_EQ(run.script->stage, 2);
  EXPECT_EQ(run.count("[攻防特训] 死斗先攻已连胜3场，改为普通先攻，目标连胜5场"), 1u);
  EXPECT_EQ(run.count("[攻防特训] 切换到普通模式"), 1u);
  EXPECT_EQ(run.count("[攻防特训] 切换到死斗模式"), 0u);
  EXPECT_EQ(run.count("[攻防特训] 结算：8胜 0负，当前连胜 5，累计 8 场"), 1u);
  const Lines lines = run.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "[攻防特训] 普通先攻已连胜5场，奖励任务完成");
  EXPECT_EQ(lines.back(), "[攻防特训] 已停止");
  // The mode switch is the one tap on the normal point, after the third win.
  const auto taps = run.taps();
  EXPECT_EQ(std::count(taps.begin(), taps.end(), "300,260"), 1);
  EXPECT_GT(*run.time_of("[攻防特训] 切换到普通模式"),
            *run.time_of("[攻防特训] 结算：3胜 0负，当前连胜 3，累计 3 场"));
}

TEST(AttackDefenseTest, ALossResetsTheStreakAndDailyStopsAfterThreeBattles) {
  {
    AttackRun run(attack({"victory", "victory", "defeat", "victory", "victory", "victory"}));
    run.make(ArenaOptions{}, "rewards");
    EXPECT_FALSE(run.run(600));
    // Stage 2 comes only after the sixth battle.
    EXPECT_GT(*run.time_of("[攻防特训] 死斗先攻已连胜3场，改为普通先攻，目标连胜5场"),
              *run.time_of("[攻防特训] 结算：5胜 1负，当前连胜 3，累计 6 场"));
  }
  AttackRun daily(attack({"defeat", "victory", "defeat"}));
  daily.make(ArenaOptions{}, "daily");
  EXPECT_FALSE(daily.run());
  EXPECT_EQ(daily.count("[攻防特训] 先攻累计战斗3场（3场），日常任务完成"), 1u);
  EXPECT_EQ(daily.lines().back(), "[攻防特训] 已停止");
}

TEST(AttackDefenseTest, TheManyAttackersPromptTheFourthTimeEndsTheRun) {
  auto scenario = attack({"victory"});
  scenario.scenes["matching"].timer = sim::Timer{3, "prompt", {}, {}};
  AttackRun run(std::move(scenario));
  run.make(ArenaOptions{}, "daily");
  EXPECT_EQ(run.run(), std::string("攻防特训匹配提示反复出现，请手动取消后重试"));
  EXPECT_EQ(run.count("[攻防特训] 匹配提示先攻玩家较多，已取消并保留当前阵营"), 3u);
  const auto taps = run.taps();
  EXPECT_EQ(std::count(taps.begin(), taps.end(), "780,480"), 3);
  EXPECT_EQ(run.lines().back(), "[攻防特训] 已停止");
}

}  // namespace
}  // namespace quillet
