#include <gtest/gtest.h>

#include "image_recognition/image_recognizer.h"
#include "scripts/common/script_text.h"
#include "support/arena_fixture.h"

namespace quillet {
namespace {

using testing::ArenaRun;
using Lines = std::vector<std::string>;

TEST(ArenaRecoveryTest, ActsOnTheBestMatch) {
  ArenaRun run("recovery_best", {"victory"});
  // The scene shows both screens faded: victory the stronger of the two.
  ImageRecognizer jjc("assets/templates/jjc");
  const cv::Mat screen = run.session.device->screen();
  const double victory =
      jjc.match_template(screen, jjc.load_template("jjc_victory.png"), -1)->confidence;
  const double again =
      jjc.match_template(screen, jjc.load_template("jjc_play_again.png"), -1)->confidence;
  ASSERT_GT(victory, again);
  ASSERT_GE(again, 0.7);

  run.script->running = true;
  run.script->handle_recognition_failure();
  EXPECT_TRUE(
      run.printed.contains("最佳匹配: jjc_victory.png，置信度: " + format_confidence(victory)));
  EXPECT_TRUE(run.printed.contains("当前位于战斗胜利界面"));
  EXPECT_EQ(run.session.device->current_scene(), "matching");  // play again was pressed
  EXPECT_EQ(run.script->win_count, 0);
  EXPECT_EQ(run.taps_in("recovery_best"), 1u);
}

TEST(ArenaRecoveryTest, UnknownTemplateThreeTimesTapsTheCentre) {
  ArenaRun run("unknown", {"victory"});
  run.script->running = true;
  run.script->handle_recognition_failure();
  EXPECT_EQ(run.count("识别到未知界面: jjc_round_2.png"), 3u);
  EXPECT_EQ(run.printed.lines().back(), "三次尝试都未识别到任何jjc界面，尝试点击屏幕中央");
  auto events = run.session.device->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].args, (Lines{"640", "360"}));
}

TEST(ArenaRecoveryTest, MatchmakingScreenLeavesItAlone) {
  ArenaRun run("matching", {"victory"});
  run.script->running = true;
  run.script->handle_recognition_failure();
  EXPECT_EQ(run.printed.lines().back(), "当前位于匹配中界面");
  EXPECT_TRUE(run.session.device->events().empty());
}

ArenaOptions monitor_options() {
  ArenaOptions options;
  options.advanced_mode = true;
  options.selected_scripts = {"开局1手奥义"};
  options.obito_ultimate = true;
  return options;
}

TEST(ArenaMonitorTest, TagSeenTwiceReplaysTheScriptsOnce) {
  ArenaRun run("obito_round_1", {"victory"}, monitor_options());
  run.script->running = true;
  run.script->coordinate_executor.start();
  EXPECT_TRUE(run.script->enter_battle());
  EXPECT_EQ(run.count("执行坐标脚本: 开局1手奥义"), 2u);
  EXPECT_EQ(run.count("[带土奥义] 识别到第二回合标志，置信度: 1.00"), 1u);
  EXPECT_EQ(run.count("[带土奥义] 识别到带土奥义标签，置信度: 1.00"), 1u);
  EXPECT_EQ(run.count("[带土奥义] 带土奥义切换完成！重新执行坐标脚本"), 1u);
  EXPECT_EQ(run.count("[带土奥义] 开始第二次执行坐标脚本"), 1u);
  // Scripts ran, so the opening does not press auto battle itself.
  EXPECT_EQ(run.count("点击自动战斗按钮（坐标: 585, 650）"), 0u);
  auto taps = testing::taps_of(*run.session.device);
  EXPECT_EQ(taps, (Lines{"700,657", "700,657"}));
}

TEST(ArenaMonitorTest, GivesUpAfterTenMinutes) {
  ArenaRun run("obito_never", {"victory"}, monitor_options());
  run.script->running = true;
  const double started = run.now();
  EXPECT_FALSE(run.script->_monitor_obito_ultimate());
  EXPECT_GE(run.now() - started, 600);
  EXPECT_LT(run.now() - started, 610);
  EXPECT_EQ(run.printed.lines().back(), "[带土奥义] 监测超时，未检测到带土奥义切换");
}

TEST(ArenaMonitorTest, BattleEndingInRoundOneStopsTheMonitor) {
  ArenaRun run("victory", {"victory"}, monitor_options());
  run.script->running = true;
  EXPECT_TRUE(run.script->_monitor_obito_ultimate());
  EXPECT_EQ(run.printed.lines().back(), "[带土奥义] 战斗已结束（victory），停止监测");
}

TEST(ArenaFirstTurnTest, MarkersInTheStrip) {
  struct Case {
    std::string scene;
    bool first;
    std::string line;
  };
  std::vector<Case> cases = {
      {"battle", true, "识别到一手，置信度: 1.00"},
      {"battle_second", false, "识别到二手，置信度: 1.00"},
  };
  for (const auto& c : cases) {
    ArenaRun run(c.scene, {"victory"});
    EXPECT_EQ(run.script->_check_first_turn(), c.first);
    EXPECT_EQ(run.printed.lines(), (Lines{"成功加载 7 个操作脚本", "第1次尝试识别...", c.line}));
  }
  ArenaRun unmarked("battle_unmarked", {"victory"});
  EXPECT_FALSE(unmarked.script->_check_first_turn());
  EXPECT_EQ(unmarked.count("未识别到一手或二手，重试..."), 5u);
  EXPECT_EQ(unmarked.printed.lines().back(),
            "经过5次尝试后，仍未识别到一手或二手，默认按无一手处理");
}

TEST(ArenaFirstTurnTest, SmallFrameReportsItsSizeFiveTimes) {
  auto session =
      sim::make_sim_session(sim::load_scenario_file(testing::test_scenario("small_screen.json")));
  testing::PrintCapture printed;
  ArenaScript script("", "adb", {}, session.runtime);
  EXPECT_FALSE(script._check_first_turn());
  EXPECT_EQ(printed.count_prefix("裁剪区域超出图像范围，图像尺寸: 540x560"), 5u);
  EXPECT_EQ(printed.lines().back(), "经过5次尝试后，仍未识别到一手或二手，默认按无一手处理");
}

TEST(ArenaOpeningTest, BegNameOnlyInTheBegFileIsReportedAndTheBattleGoesOn) {
  ArenaOptions options;
  options.beg_in_battle = true;
  options.beg_template = "求饶-只在求饶列表";
  options.max_matches = 1;
  ArenaRun run("ready", {"victory"}, options);
  run.script->start();
  const long beg = run.index_of("执行求饶操作: 求饶-只在求饶列表");
  ASSERT_GE(beg, 0);
  EXPECT_EQ(run.printed.lines()[beg + 1], "脚本 求饶-只在求饶列表 不存在");
  EXPECT_EQ(run.script->match_count, 1);
  EXPECT_EQ(run.script->win_count, 1);
}

TEST(ArenaOpeningTest, BegSkippedWhenOwnSideMovesFirst) {
  ArenaOptions options;
  options.beg_in_battle = true;
  options.beg_template = "求饶-认输表情";
  options.beg_only_without_first_turn = true;
  options.max_matches = 2;
  ArenaRun run("ready", {"victory"}, options, {"battle", "battle_second"});
  run.script->start();
  EXPECT_EQ(run.count("检测到己方有一手，跳过求饶操作"), 1u);
  EXPECT_EQ(run.count("执行求饶操作: 求饶-认输表情"), 1u);
  // The beg script replays quietly: its frame lines only.
  EXPECT_EQ(run.count("脚本 求饶-认输表情 执行完成"), 1u);
  EXPECT_EQ(run.printed.count_prefix("点击坐标: (1230, 40)"), 0u);
}

TEST(ArenaOpeningTest, UltimatesReleaseTheChosenNinjas) {
  ArenaOptions options;
  options.advanced_mode = true;
  options.selected_ninjas = {"ninjia_1002.png", "ninjia_1009.png"};
  options.max_matches = 1;
  ArenaRun run("ready", {"victory"}, options);
  run.script->start();
  EXPECT_EQ(run.count("开始释放忍者奥义..."), 1u);
  EXPECT_EQ(run.count("识别到 风影 技能图标，置信度: 1.00"), 1u);
  EXPECT_EQ(run.count("点击位置: (866, 657)"), 1u);
  EXPECT_EQ(run.count("三次未找到 焰舞 技能图标"), 1u);
  EXPECT_EQ(run.count("第3次未识别到 焰舞 技能图标"), 1u);
  // Ultimates alone: the opening still presses auto battle.
  EXPECT_EQ(run.count("点击自动战斗按钮（坐标: 585, 650）"), 1u);
  EXPECT_EQ(run.script->get_ninja_name("4242"), "忍者4242");
}

}  // namespace
}  // namespace quillet
