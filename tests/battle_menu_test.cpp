#include <gtest/gtest.h>

#include "scripts/common/battle_actions.h"
#include "scripts/common/menu_navigator.h"
#include "support/print_capture.h"
#include "support/sim_fixture.h"

namespace quillet {
namespace {

using testing::PrintCapture;
using Lines = std::vector<std::string>;

struct Bench {
  sim::SimSession session;
  std::shared_ptr<Screenshot> shot;
  std::shared_ptr<MouseSimulator> mouse;
  explicit Bench(sim::SimSession s)
      : session(std::move(s)),
        shot(std::make_shared<Screenshot>("adb", std::nullopt, std::nullopt, session.runtime)),
        mouse(
            std::make_shared<MouseSimulator>("adb", std::nullopt, std::nullopt, session.runtime)) {}
};

TEST(BattleActionsTest, SkillHandsTapTheirPointsOrNothing) {
  Bench b(testing::session_at("fight.json", "battle"));
  BattleActions actions(b.shot, b.mouse, b.session.runtime);
  PrintCapture printed;
  EXPECT_FALSE(actions.click_skill(0));
  EXPECT_TRUE(actions.click_skill(4));
  EXPECT_FALSE(actions.click_skill(5));
  EXPECT_EQ(testing::taps_of(*b.session.device), Lines{"1186,657"});
  EXPECT_EQ(printed.lines(), (Lines{"手位编号不合法: 0，应为 1~4", "点击4手位奥义: (1186, 657)",
                                    "手位编号不合法: 5，应为 1~4"}));
}

TEST(BattleActionsTest, AutoButtonFoundAndNotFound) {
  Bench b(testing::session_at("fight.json", "battle"));
  BattleActions actions(b.shot, b.mouse, b.session.runtime);
  PrintCapture printed;
  EXPECT_TRUE(actions.click_auto());
  EXPECT_EQ(printed.lines(), Lines{"点击自动按钮: (1206, 66)"});
  EXPECT_EQ(b.session.device->current_scene(), "auto");
  printed.clear();
  EXPECT_FALSE(actions.click_auto());
  EXPECT_EQ(printed.lines(), Lines{"未识别到自动按钮"});
  b.session.device->with_faults([](sim::Faults& f) { f.failing_captures = 1; });
  printed.clear();
  EXPECT_FALSE(actions.click_auto());
  EXPECT_EQ(printed.lines().back(), "截图失败，无法点击自动按钮");
}

TEST(BattleActionsTest, WaitsFollowTheBattle) {
  Bench b(testing::session_at("fight.json", "loading"));
  BattleActions actions(b.shot, b.mouse, b.session.runtime);
  PrintCapture printed;
  EXPECT_TRUE(actions.wait_for_battle_start());
  EXPECT_GE(b.session.clock->monotonic(), 5.0);
  EXPECT_EQ(printed.count_prefix("检测到自动按钮（置信度: 1.00），战斗已开始"), 1u);
  actions.click_auto();
  // Both result screens show: victory is looked for first.
  EXPECT_EQ(actions.wait_for_battle_end(), std::optional<std::string>("victory"));
  EXPECT_EQ(printed.lines().back(), "检测到胜利画面（置信度: 1.00）");
}

TEST(BattleActionsTest, StoppedWaitsEndAndStayStopped) {
  Bench b(testing::session_at("fight.json", "no_auto"));
  BattleActions actions(b.shot, b.mouse, b.session.runtime);
  b.session.clock->call_after(30, [&] { actions.stop(); });
  EXPECT_FALSE(actions.wait_for_battle_start());
  EXPECT_FALSE(actions.wait_for_battle_end());
  EXPECT_NEAR(b.session.clock->monotonic(), 30, 1.5);
}

TEST(MenuNavigatorTest, MainScreenIsConfirmedByItsBadge) {
  Bench a(testing::session_at("main_menu.json", "main_a"));
  MenuNavigator on_main(a.shot, a.mouse, a.session.runtime);
  PrintCapture printed;
  EXPECT_TRUE(on_main.ensure_main_screen());
  EXPECT_EQ(printed.lines(), (Lines{"检测是否在主界面...", "已确认主界面，置信度: 1.00"}));
  Bench e(testing::session_at("main_menu.json", "elsewhere"));
  MenuNavigator away(e.shot, e.mouse, e.session.runtime);
  printed.clear();
  EXPECT_FALSE(away.ensure_main_screen());
  EXPECT_EQ(printed.lines().back(), "未检测到主界面");
  EXPECT_TRUE(testing::taps_of(*e.session.device).empty());
}

TEST(MenuNavigatorTest, EntryOnTheOtherPageSwitchesFirst) {
  Bench b(testing::session_at("main_menu.json", "main_a"));
  MenuNavigator menu(b.shot, b.mouse, b.session.runtime);
  PrintCapture printed;
  EXPECT_TRUE(menu.navigate_to_menu("组织"));
  EXPECT_EQ(testing::taps_of(*b.session.device), (Lines{"1243,671", "1164,668"}));
  auto events = b.session.device->events();
  EXPECT_GE(events[1].time - events[0].time, 1.0);  // one second after the switch
  EXPECT_EQ(events[1].scene, "main_b");
  EXPECT_EQ(printed.lines(),
            (Lines{"当前菜单模式: A（默认）", "需要切换菜单（当前 A，目标 B）",
                   "点击切换按钮: (1243, 671)", "点击菜单「组织」坐标: (1164, 668)"}));
}

TEST(MenuNavigatorTest, EntryOnTheSamePageIsTappedDirectly) {
  Bench b(testing::session_at("main_menu.json", "main_b"));
  MenuNavigator menu(b.shot, b.mouse, b.session.runtime);
  PrintCapture printed;
  EXPECT_TRUE(menu.navigate_to_menu("忍界联军"));
  EXPECT_EQ(testing::taps_of(*b.session.device), Lines{"1074,668"});
  EXPECT_EQ(printed.lines().front(), "当前菜单模式: B（已切换）");
}

TEST(MenuNavigatorTest, UnknownPageFallsBackToPageA) {
  Bench b(testing::session_at("main_menu.json", "main_unmarked"));
  MenuNavigator menu(b.shot, b.mouse, b.session.runtime);
  PrintCapture printed;
  EXPECT_TRUE(menu.navigate_to_menu("装备"));
  EXPECT_EQ(testing::taps_of(*b.session.device), Lines{"811,668"});
  EXPECT_EQ(printed.lines().front(),
            "警告：未能识别菜单模式（recruit/organization 均未检测到），默认使用模式 A");
  // Page B is needed but there is no switch to press.
  printed.clear();
  EXPECT_FALSE(menu.navigate_to_menu("背包"));
  EXPECT_EQ(printed.lines().back(), "切换失败，导航失败");
}

TEST(MenuNavigatorTest, UnknownNameAndFailedCapture) {
  Bench b(testing::session_at("main_menu.json", "main_a"));
  MenuNavigator menu(b.shot, b.mouse, b.session.runtime);
  PrintCapture printed;
  EXPECT_FALSE(menu.navigate_to_menu("商城"));
  EXPECT_EQ(printed.lines(), Lines{"未知菜单名: 商城"});
  b.session.device->with_faults([](sim::Faults& f) { f.failing_captures = 1; });
  EXPECT_FALSE(menu.navigate_to_menu("主角"));
  EXPECT_EQ(printed.lines().back(), "截图失败");
  EXPECT_EQ(MenuNavigator::entries().size(), 16u);
}

}  // namespace
}  // namespace quillet
