// The dreamland explorer on the simulated game, in virtual time: passes,
// floors, camps, fights and the events after them.
#include <gtest/gtest.h>

#include <algorithm>

#include "scripts/dreamland/dreamland_script.h"
#include "support/trial_fixture.h"

namespace quillet {
namespace {

using testing::count_of;
using testing::in_order;
using DreamRun = testing::TrialRun<DreamlandScript>;
using Events = DreamlandScript::EventsEnd;
using Lines = std::vector<std::string>;

const std::string kLongBanner(60, '=');
const std::string kQuiet = "未检测到任何事件，再等待0.5秒后重试...";

sim::Scenario dreamland(const std::string& start = "menu") {
  auto scenario = testing::trial_scenario("dreamland.json");
  scenario.start = start;
  return scenario;
}

// The script as a fight or an event loop finds it: running, on `start`.
struct Started {
  explicit Started(sim::Scenario scenario) : run(std::move(scenario)) {
    run.make();
    run.script->running = true;
  }
  DreamlandScript& script() { return *run.script; }
  DreamRun run;
};

TEST(DreamlandTest, TwoFloorsOfCampsFightsAndEventsEndWithTheFloorCount) {
  DreamRun run(dreamland());
  run.make();
  // Stopped while the second floor's camp is being handled.
  EXPECT_EQ(run.run(84), std::nullopt);
  EXPECT_EQ(run.count("识别: 2敌 1营"), 2u);
  EXPECT_TRUE(in_order(run.lines(), {
                                        "测试截图功能...",
                                        "截图正常",
                                        "\n第 1 轮",
                                        "不在地图，尝试进入...",
                                        "点击前往",
                                        "进入地图",
                                        "\n第 2 轮",
                                        "位于幻境地图",
                                        "识别: 2敌 1营",
                                        "营地 1/1",
                                        "\n处理营地事件: 营地 at (655, 345)",
                                        "营地事件已结束",
                                        "营地处理完成",
                                        "敌人 1/2",
                                        "识别到event_buff_get1.png，点击获取增益",
                                        "二次确认在地图，准备进行下一次敌人选取",
                                        "战斗完成",
                                        "敌人 2/2",
                                        "检测到助战事件，处理中...",
                                        "助战选择完成",
                                        "选择主题: event_theme_2.png",
                                        "主题选择完成",
                                        "战斗完成",
                                        "进入下一层",
                                        "\n第 3 轮",
                                        "识别: 2敌 1营",
                                        "幻境探险脚本已停止",
                                        "本层完成",
                                    }));
  const Lines lines = run.lines();
  const Lines closing(lines.end() - 4, lines.end());
  EXPECT_EQ(closing, (Lines{"\n" + kLongBanner, "挂机系统停止", "总探索层数: 2", kLongBanner}));
  EXPECT_EQ(run.script->current_floor, 2);
  EXPECT_FALSE(run.script->running);
  // Camp, then the enemies left to right: the small one (which moves a
  // little between looks and is one target), then the boss; the core buff
  // on offer and the take button.
  const Lines taps = run.taps();
  const Lines first_floor(taps.begin(), taps.begin() + 12);
  EXPECT_EQ(first_floor,
            (Lines{"640,590", "655,345", "640,430", "640,588", "340,490", "975,590", "650,627",
                   "640,350", "760,310", "1065,575", "948,308", "975,590"}));
  EXPECT_EQ(count_of(taps, "755,495"), 1u);  // the second floor's camp
}

TEST(DreamlandTest, AFailingFirstCaptureEndsTheRunBeforeAnyInput) {
  auto scenario = dreamland();
  scenario.faults.failing_captures = 1;
  DreamRun run(std::move(scenario));
  run.make();
  EXPECT_EQ(run.run(), std::nullopt);
  const std::string banner(40, '=');
  Lines lines = run.lines();
  // The capture's own failure line aside.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[4].rfind("捕获截图失败: ", 0), 0u);
  lines.erase(lines.begin() + 4);
  EXPECT_EQ(lines, (Lines{banner, "幻境探险挂机系统启动", banner, "测试截图功能...",
                          "截图失败，请检查ADB连接", banner, "挂机系统停止", banner}));
  EXPECT_TRUE(run.session.device->events().empty());
  EXPECT_FALSE(run.script->running);
}

TEST(DreamlandTest, AStopDuringABattleSkipsTheFightAndClosesWithTheCount) {
  DreamRun run(dreamland());
  run.make();
  EXPECT_EQ(run.run(20), std::nullopt);  // inside the first battle
  EXPECT_TRUE(
      in_order(run.lines(), {"敌人 1/2", "幻境探险脚本已停止", "战斗等待失败", "战斗失败，跳过",
                             "本层完成", "挂机系统停止", "总探索层数: 1"}));
  EXPECT_EQ(run.count("敌人 2/2"), 0u);
  for (double time : run.tap_times())
    EXPECT_LT(time, 20.0);
}

// A theme choice that shows once the map is back (the floor's own check)
// and one on a floor without targets each count a floor.
TEST(DreamlandTest, AThemeChoiceAfterTheFightOrOnAnEmptyFloorCountsAFloor) {
  struct Case {
    std::string name;
    std::function<void(sim::Scenario&)> change;
    Lines expected;
    double stop_at;
  };
  const std::vector<Case> cases = {
      {"after the last fight",
       [](sim::Scenario& s) {
         // The map shows for the event loop's two looks, then the theme.
         auto& shown = s.scenes["map_then_theme"] = s.scenes["map"];
         shown.name = "map_then_theme";
         shown.after_captures = sim::CaptureExit{2, "theme_event"};
         s.branches["after_battle"].cases[1].target = "map_then_theme";
       },
       {"敌人 2/2", "二次确认在地图，准备进行下一次敌人选取", "战斗完成",
        "检测到主题选择事件，置信度: 1.00", "进入下一层", "主题选择完成", "\n第 2 轮"},
       78},
      {"on a floor without targets",
       [](sim::Scenario& s) {
         auto& empty = s.scenes["map"];
         empty.sprites.resize(2);  // the two map marks only
         // The theme shows after the start-up capture, the map test and the
         // twenty looks for targets.
         empty.after_captures = sim::CaptureExit{22, "theme_event"};
       },
       {"识别: 0敌 0营", "无敌人和营地", "检测到主题选择事件，置信度: 1.00", "主题选择完成"},
       7.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto scenario = dreamland("map");
    c.change(scenario);
    DreamRun run(std::move(scenario));
    run.make();
    EXPECT_EQ(run.run(c.stop_at), std::nullopt);
    EXPECT_TRUE(in_order(run.lines(), c.expected));
    EXPECT_EQ(run.count("检测到主题事件，处理中..."), 0u);  // not inside the event loop
    EXPECT_EQ(run.script->current_floor, 2);
    EXPECT_EQ(run.lines().back(), kLongBanner);
  }
}

TEST(DreamlandTest, FiveMissesTapTheCentreAndAnswerTheEventShownThen) {
  auto scenario = dreamland("blank");
  scenario.scenes["blank"].taps.push_back({{590, 350, 20, 20}, "buff_event", {}, std::nullopt});
  DreamRun run(std::move(scenario));
  run.make();
  EXPECT_EQ(run.run(32), std::nullopt);
  EXPECT_EQ(run.count("未识别界面"), 5u);
  EXPECT_TRUE(in_order(
      run.lines(),
      {"\n第 5 轮", "未识别界面", "连续5次未识别到地图界面，执行异常处理...", "点击屏幕中央...",
       "重新识别当前界面...", "异常处理后仍未识别到地图，可能产生了事件", "开始处理战斗后事件...",
       "检测到增益事件，处理中...", "增益获取完成", "二次确认在地图，准备进行下一次敌人选取",
       "\n第 6 轮", "位于幻境地图"}));
  const Lines taps = run.taps();
  ASSERT_GE(taps.size(), 3u);
  EXPECT_EQ(taps[0], "600,360");
}

// The event loop no longer waits for ever: the dreamland's main screen
// ends it at once, any other screen without events after twenty rounds.
TEST(DreamlandTest, TheEventLoopLeavesOnTheMainScreenOrAfterItsRounds) {
  struct Case {
    std::string start;
    size_t quiet_lines;
    std::string last;
  };
  const std::vector<Case> cases = {
      {"menu", 0, "检测到幻境主界面，结束战斗后事件处理"},
      {"blank", DreamlandScript::kQuietEventRounds - 1,
       "战斗后事件处理已达上限 (20轮)，交由主流程重新识别界面"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    Started started(dreamland(c.start));
    EXPECT_EQ(started.script()._handle_post_battle_events(), Events::kLeft);
    EXPECT_EQ(started.run.count(kQuiet), c.quiet_lines);
    EXPECT_EQ(started.run.lines().back(), c.last);
    EXPECT_TRUE(started.run.session.device->events().empty());
  }
}

TEST(DreamlandTest, AFightThatEndsOnTheMainScreenLeavesTheFloorToTheNextPass) {
  auto scenario = dreamland();
  scenario.scenes["win_screen"].sprites[0].on_tap = "menu";
  DreamRun run(std::move(scenario));
  run.make();
  EXPECT_EQ(run.run(60), std::nullopt);
  EXPECT_TRUE(in_order(
      run.lines(), {"敌人 1/2", "检测到幻境主界面，结束战斗后事件处理", "事件处理失败",
                    "战斗失败，跳过", "已离开幻境地图，本层探索中止", "\n第 3 轮",
                    "不在地图，尝试进入...", "点击前往", "进入地图", "\n第 4 轮", "位于幻境地图"}));
  EXPECT_EQ(run.count("敌人 2/2"), 0u);
  EXPECT_EQ(run.count(kQuiet), 0u);
  // On the main screen only its go button was tapped.
  for (const auto& tap : run.taps_in("menu"))
    EXPECT_EQ(tap, "640,590");
}

TEST(DreamlandTest, FightsEndInVictoryOrDefeatOrFailAtTheirFirstMissingStep) {
  struct Case {
    std::string name;
    std::string result;  // the battle's outcome scene, or the start when no fight follows
    bool done;
    std::string line;
    size_t win_taps;
  };
  const std::vector<Case> cases = {
      {"victory", "win_screen", true, "识别到win.png，战斗胜利，置信度: 1.00", 1},
      {"defeat", "defeat_screen", true, "识别到defeat.png，战斗失败，置信度: 1.00", 0},
      {"no fight button", "", false, "未出现fight_1", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto scenario = dreamland(c.result.empty() ? "blank" : "map");
    if (!c.result.empty())
      scenario.sequences["results"].scenes = {c.result};
    Started started(std::move(scenario));
    EXPECT_EQ(started.script()._fight_enemy({940, 300, DreamlandTarget::Kind::kEnemy}), c.done);
    EXPECT_EQ(started.run.count(c.line), 1u);
    EXPECT_EQ(count_of(started.run.taps(), "640,350"), c.win_taps);
    if (c.done) {
      EXPECT_EQ(started.run.lines().back(), "二次确认在地图，准备进行下一次敌人选取");
    } else {
      EXPECT_EQ(started.run.taps(), Lines{"940,300"});
    }
  }
}

TEST(DreamlandTest, ACampIsWaitedOutWhenItsButtonsNeverShowOrItsScreenStays) {
  struct Case {
    std::string name;
    std::function<void(sim::Scenario&)> change;
    Lines taps;
    std::string ended;
  };
  const std::vector<Case> cases = {
      {"no option and no confirm button",
       [](sim::Scenario& s) { s.scenes["map"].sprites[2].on_tap = "camp_busy"; },
       {"636,336"},
       "营地事件已结束"},
      {"the camp screen stays",
       [](sim::Scenario& s) { s.scenes["camp_busy"].timer.reset(); },
       {"636,336", "640,430", "640,588", "500,500"},
       "营地事件超时，尝试点击空白处返回地图"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto scenario = dreamland("map");
    c.change(scenario);
    Started started(std::move(scenario));
    EXPECT_TRUE(started.script()._handle_camp({636, 336, DreamlandTarget::Kind::kCamp}));
    EXPECT_EQ(started.run.taps(), c.taps);
    EXPECT_EQ(started.run.count(c.ended), 1u);
  }
}

TEST(DreamlandTest, TheGoButtonIsTriedThreeTimes) {
  Started started(dreamland("blank"));
  EXPECT_FALSE(started.script()._click_start_button());
  EXPECT_EQ(started.run.lines(),
            (Lines{"第1次未识别到前往按钮", "第2次未识别到前往按钮", "第3次未识别到前往按钮"}));
  EXPECT_FALSE(started.script().is_in_main_menu());
  EXPECT_EQ(started.run.lines().back(), "未识别到幻境主界面 (menu_tag.png)");
}

// Errors while recognising are logged and count as not seen: the screen is
// smaller than the templates.
TEST(DreamlandTest, RecognitionErrorsAreLoggedAndCountAsNotSeen) {
  auto scenario = dreamland("blank");
  scenario.width = 60;
  scenario.height = 40;
  Started started(std::move(scenario));
  auto& script = started.script();
  EXPECT_FALSE(script.is_in_map());
  EXPECT_FALSE(script.is_in_main_menu());
  EXPECT_FALSE(script._check_theme_event());
  const auto plan = script._recognize_targets();
  EXPECT_TRUE(plan.camps.empty() && plan.enemies.empty());
  const Lines lines = started.run.lines();
  ASSERT_EQ(lines.size(), 5u);
  const Lines prefixes = {
      "判断地图界面失败: ", "判断幻境主界面失败: ", "检查主题事件失败: ", "识别敌人和营地失败: "};
  for (size_t i = 0; i < prefixes.size(); ++i)
    EXPECT_EQ(lines[i].rfind(prefixes[i], 0), 0u) << lines[i];
  EXPECT_EQ(lines[4], "识别: 0敌 0营");
}

}  // namespace
}  // namespace quillet
