#include <gtest/gtest.h>

#include <set>

#include "scripts/trials/seal_trial_script.h"
#include "support/trial_fixture.h"

namespace quillet {
namespace {

using testing::count_of;
using testing::in_order;
using testing::trial_scenario;
using Lines = std::vector<std::string>;
using SealRun = testing::TrialRun<SealTrialScript>;

const std::string kSealStopped = "[封印试炼] 脚本已停止";
const std::string kTopTeamConfirm = "1225,500";

sim::Scenario seal(const Lines& results = {"win"}) {
  auto scenario = trial_scenario("seal_trial.json");
  scenario.sequences["results"] = {results, false};
  return scenario;
}

sim::Sprite portrait(const std::string& name, bool enemy, int band, double opacity = 1.0) {
  sim::Sprite sprite;
  sprite.templ = "seal_trial/" + name + ".png";
  sprite.x = enemy ? 976 : 246;
  sprite.y = std::vector<int>{476, 556, 608}.at(static_cast<size_t>(band - 1));
  sprite.opacity = opacity;
  return sprite;
}

// The ban-and-pick screen with other portraits: the screen's first sprite
// (its banner) stays, the two portraits of the scenario go.
void show_portraits(sim::Scenario& scenario, const std::vector<sim::Sprite>& portraits) {
  auto& sprites = scenario.scenes["fight_pre"].sprites;
  sprites.erase(sprites.begin() + 1, sprites.begin() + 3);
  sprites.insert(sprites.begin() + 1, portraits.begin(), portraits.end());
}

TEST(SealTrialTest, FullDailyFightsOnUntilTheSecondWinThenLeavesTheEvent) {
  SealRun run(seal({"defeat", "defeat", "defeat", "win", "defeat", "win"}));
  run.make(true);
  EXPECT_EQ(run.run(), std::nullopt);
  EXPECT_EQ(run.script->total_battles, 6);
  EXPECT_EQ(run.script->wins, 2);
  EXPECT_EQ(run.script->losses, 4);
  const std::string short_of_wins = "[封印试炼] 已完成5场战斗，但仅1胜，未达到2胜标准，继续战斗...";
  EXPECT_EQ(run.count(short_of_wins), 1u);
  EXPECT_TRUE(in_order(run.lines(), {
                                        "[封印试炼] 脚本启动",
                                        "[封印试炼] 日活拿满模式: 开启",
                                        "[步骤2] 成功进入封印试炼活动主界面",
                                        "[封印试炼] 战斗结果: 失败 | 战绩: 1胜 4负",
                                        short_of_wins,
                                        "[封印试炼] 战斗结果: 胜利 | 战绩: 2胜 4负",
                                        "[封印试炼] 日活完成！5场战斗，2胜 4负，达到至少2胜标准",
                                        "[封印试炼] 日活任务已完成，退出活动",
                                        "[封印试炼] 点击close按钮返回主界面...",
                                        "[封印试炼] 已点击close按钮",
                                        "[封印试炼] 已返回主界面",
                                    }));
  EXPECT_EQ(run.lines().back(), kSealStopped);
  // Each round bans the enemy's top team: the portrait twice, then the fixed confirm.
  const auto taps = run.taps();
  EXPECT_EQ(count_of(taps, "1000,500"), 12u);
  EXPECT_EQ(count_of(taps, kTopTeamConfirm), 6u);
  EXPECT_EQ(run.count("[步骤5] 选中敌方上方队伍，直接点击特殊确认按钮坐标..."), 6u);
  EXPECT_EQ(run.session.device->current_scene(), "main");
}

TEST(SealTrialTest, WithoutFullDailyOneBattleEndsTheRun) {
  SealRun run(seal({"defeat"}));
  run.make(false);
  EXPECT_EQ(run.run(), std::nullopt);
  EXPECT_EQ(run.script->total_battles, 1);
  EXPECT_TRUE(
      in_order(run.lines(),
               {"[封印试炼] 日活拿满模式: 关闭", "[封印试炼] 战斗结果: 失败 | 战绩: 0胜 1负",
                "[封印试炼] 一轮战斗完成 | 战绩: 0胜 1负", "[封印试炼] 非日活模式，已完成1场战斗",
                "[封印试炼] 已返回主界面", kSealStopped}));
}

TEST(SealTrialTest, BanAndPickFollowThePortraitsOnTheirSides) {
  struct Case {
    std::string name;
    std::vector<sim::Sprite> portraits;
    std::string ban_tap;
    bool fixed_confirm;  // the top team's confirm point instead of the button
    std::string pick_tap;
  };
  const std::vector<Case> cases = {
      {"the enemy's top team and the third own band",
       {portrait("naruto", true, 1), portrait("madala", false, 3)},
       "1000,500",
       true,
       "270,632"},
      // The first ban choice's best match is on the own side, a weaker one on
      // the enemy's: it is skipped for the next portrait.
      {"the best match on the own side is skipped",
       {portrait("naruto", false, 1), portrait("naruto", true, 1, 0.8),
        portrait("kimimaro", true, 2)},
       "1000,580",
       false,
       "270,500"},
      {"each side's middle band",
       {portrait("madala", true, 2), portrait("kimimaro", false, 2)},
       "1000,580",
       false,
       "270,580"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto scenario = seal();
    show_portraits(scenario, c.portraits);
    SealRun run(std::move(scenario));
    run.make(false);
    EXPECT_EQ(run.run(), std::nullopt);
    const auto taps = run.taps();
    EXPECT_EQ(count_of(taps, c.ban_tap), 2u);
    EXPECT_EQ(count_of(taps, kTopTeamConfirm), c.fixed_confirm ? 1u : 0u);
    EXPECT_EQ(count_of(taps, c.pick_tap), 2u);
    EXPECT_EQ(run.count("[步骤5] 识别到ban标识，Ban环节结束"), 1u);
    EXPECT_EQ(run.count("[步骤6] Pick操作完成，等待进入战斗..."), 1u);
    EXPECT_EQ(run.script->total_battles, 1);
  }
}

TEST(RandomSourceTest, ASeededSourceRepeatsItsUniformChoices) {
  auto first = RandomSource::seeded(11);
  auto again = RandomSource::seeded(11);
  std::set<size_t> drawn;
  for (int i = 0; i < 200; ++i) {
    const size_t value = first->uniform_index(3);
    EXPECT_EQ(again->uniform_index(3), value);
    drawn.insert(value);
  }
  EXPECT_EQ(drawn, (std::set<size_t>{0, 1, 2}));
  EXPECT_EQ(first->uniform_index(0), 0u);
  EXPECT_LT(RandomSource::system()->uniform_index(3), 3u);
}

TEST(SealTrialTest, WithoutABanPortraitTheSeededSourceChoosesTheEnemyTeam) {
  auto choice = [](uint32_t seed) {
    auto scenario = seal();
    show_portraits(scenario, {portrait("madala", false, 1)});
    SealRun run(std::move(scenario));
    run.session.runtime.random = RandomSource::seeded(seed);
    run.make(false);
    EXPECT_EQ(run.run(), std::nullopt);
    std::string logged;
    for (const auto& line : run.lines()) {
      const std::string head = "[步骤5] 未识别到优先级目标，随机选择敌方队伍，点击位置: ";
      if (line.rfind(head, 0) == 0)
        logged = line.substr(head.size());
    }
    const auto taps = run.taps();
    const bool top = logged == "(1000, 495)";
    EXPECT_EQ(count_of(taps, kTopTeamConfirm), top ? 1u : 0u) << logged;
    EXPECT_EQ(run.script->total_battles, 1);
    return logged;
  };
  std::set<std::string> seen;
  // Seeds whose first choices are the three teams.
  for (uint32_t seed : {1u, 4u, 5u})
    seen.insert(choice(seed));
  EXPECT_EQ(seen, (std::set<std::string>{"(1000, 495)", "(1000, 555)", "(1000, 615)"}));
}

TEST(SealTrialTest, APickThatNeverConfirmsChangesTeamTwiceAndWaitsForTheBattle) {
  auto scenario = seal();
  auto& taps = scenario.scenes["fight_pre"].taps;
  taps.erase(taps.begin() + 5, taps.begin() + 8);  // the own teams answer no tap
  SealRun run(std::move(scenario));
  run.make(false);
  EXPECT_EQ(run.run(), std::nullopt);
  EXPECT_TRUE(
      in_order(run.lines(), {
                                "[步骤6] 识别到madala.png，位置: (270, 632)",
                                "[步骤6] 等待确认按钮出现（第1次尝试，等待2秒）...",
                                "[步骤6] 未识别到确认按钮，更换到队伍2，点击位置: (270, 555)",
                                "[步骤6] 等待确认按钮出现（第2次尝试，等待2秒）...",
                                "[步骤6] 未识别到确认按钮，更换到队伍3，点击位置: (270, 615)",
                                "[步骤6] 等待确认按钮出现（第3次尝试，等待2秒）...",
                                "[步骤6] 已更换两次队伍仍未确认，直接等待战斗开始...",
                                "[步骤6-7] 已进入战斗",
                                "[封印试炼] 战斗结果: 胜利 | 战绩: 1胜 0负",
                            }));
  EXPECT_EQ(run.count("[封印试炼] 战前准备失败，继续等待进入战斗..."), 0u);
  const auto sent = run.taps();
  for (const char* point : {"270,632", "270,555", "270,615"})
    EXPECT_EQ(count_of(sent, point), 2u) << point;
}

TEST(SealTrialTest, AMatchmakingTimeOutIsCancelledAndTheNextRoundStartsFromTheEvent) {
  auto scenario = seal();
  // The first press never finds an opponent.
  auto& button = scenario.scenes["event"].sprites.back();
  button.on_tap = "?first_press";
  button.add = {{"presses", 1}};
  sim::Branch first_press;
  first_press.counter = "presses";
  first_press.cases.push_back({sim::Condition{"presses", 1, 1}, "stuck"});
  first_press.otherwise = "matching";
  scenario.branches["first_press"] = first_press;
  scenario.scenes["stuck"] = scenario.scenes["matching"];
  scenario.scenes["stuck"].name = "stuck";
  scenario.scenes["stuck"].timer.reset();
  SealRun run(std::move(scenario));
  run.make(false);
  EXPECT_EQ(run.run(), std::nullopt);
  EXPECT_TRUE(in_order(run.lines(), {"[步骤4] 匹配超时", "[步骤4] 点击取消匹配，位置: (1145, 627)",
                                     "[步骤4] 已取消匹配", "[封印试炼] 匹配超时或被取消",
                                     "[步骤3] 点击匹配按钮...", "[步骤4] 匹配成功，进入战前准备",
                                     "[封印试炼] 战斗结果: 胜利 | 战绩: 1胜 0负"}));
  EXPECT_EQ(run.count("[封印试炼] 不在活动主界面"), 0u);
  // Match, cancel, and match again from the event screen.
  Lines presses;
  for (const auto& event : run.session.device->events()) {
    const std::string at = event.args[0] + "," + event.args[1];
    if (event.kind == "tap" && (at == "1135,630" || at == "1145,627"))
      presses.push_back(at + " on " + event.scene);
  }
  EXPECT_EQ(presses, (Lines{"1135,630 on event", "1145,627 on stuck", "1135,630 on event"}));
}

TEST(SealTrialTest, LeavingWithoutTheMainScreenSaysSo) {
  auto scenario = seal();
  scenario.scenes["event"].sprites.erase(scenario.scenes["event"].sprites.begin() + 2);  // no close
  SealRun run(std::move(scenario));
  run.make(false);
  EXPECT_EQ(run.run(), std::nullopt);
  EXPECT_EQ(run.count("[封印试炼] 已点击close按钮"), 0u);
  EXPECT_EQ(run.count("[封印试炼] 已返回主界面"), 0u);
  EXPECT_EQ(run.count("[封印试炼] 未能返回主界面，请检查游戏画面"), 1u);
  EXPECT_EQ(count_of(run.taps(), "1240,35"), 5u);
  EXPECT_EQ(run.lines().back(), kSealStopped);
}

// A stop is no time-out: the wait ends at its next try without a failure line.
TEST(SealTrialTest, AStopEndsTheCurrentWaitWithoutAFailureLine) {
  auto scenario = seal();
  scenario.scenes["matching"].timer.reset();
  SealRun run(std::move(scenario));
  run.make(true);
  EXPECT_EQ(run.run(60), std::nullopt);
  EXPECT_TRUE(in_order(run.lines(),
                       {"[步骤4] 等待匹配成功...", "[封印试炼] 正在停止脚本...", kSealStopped}));
  EXPECT_EQ(run.count("[封印试炼] 匹配超时或被取消"), 0u);
  EXPECT_EQ(run.lines().back(), kSealStopped);
  EXPECT_LT(*run.time_of(kSealStopped), 65.0);
}

}  // namespace
}  // namespace quillet
