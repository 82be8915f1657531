// The talisman wishes on the simulated game: the wish loop and its daruma, a
// full bag cleared by feeding one purple level-1 card, the secondary
// password, and the ways a run ends.
#include <gtest/gtest.h>

#include <set>

#include "scripts/talisman/ninja_talisman_script.h"
#include "support/trial_fixture.h"

namespace quillet {
namespace {

using testing::in_order;
using testing::trial_scenario;
using Lines = std::vector<std::string>;
using TalismanRun = testing::TrialRun<NinjaTalismanScript>;

const char* const kTalismanStopped = "[忍符] 自动抽取忍符已停止";
const char* const kMaterialLine = "[忍符] 手动选择紫色 1 级材料: ";
const char* const kSwipeOn = "[忍符] 当前屏可吞噬材料不足，向下滑动列表继续找";
const std::string kTalismanPassword = "123456";

// The scenario with the screen that follows the upgrade button.
sim::Scenario talisman_scenario(const std::string& after_upgrade = "materials_full") {
  auto scenario = trial_scenario("ninja_talisman.json");
  scenario.sequences["after_upgrade"] = {{after_upgrade}, false};
  return scenario;
}

std::unique_ptr<TalismanRun> run_talisman(sim::Scenario scenario,
                                          std::optional<std::string> password = {}) {
  auto run = std::make_unique<TalismanRun>(std::move(scenario));
  run->make(std::nullopt, std::move(password));
  EXPECT_FALSE(run->run(600));
  EXPECT_FALSE(run->script->running);
  return run;
}

// One clearing of the full bag on its own, from the bag-full notice.
std::unique_ptr<TalismanRun> clear_bag(const std::string& after_upgrade, bool cleared,
                                       std::optional<std::string> password = {},
                                       const std::string& notice = "full") {
  auto scenario = talisman_scenario(after_upgrade);
  scenario.start = notice;
  auto run = std::make_unique<TalismanRun>(std::move(scenario));
  run->make(std::nullopt, std::move(password));
  run->script->running = true;
  EXPECT_EQ(run->script->bag_full(), cleared);
  return run;
}

Lines starting_with(TalismanRun& run, const std::string& prefix) {
  Lines found;
  for (const auto& line : run.lines()) {
    if (line.rfind(prefix, 0) == 0)
      found.push_back(line);
  }
  return found;
}

// From the main screen: into the bag, to the draw page, a plain and a lit
// daruma, then a full bag of ten candidate materials of which eight are fed.
// The next full bag has no purple card left, and the run ends.
TEST(NinjaTalismanTest, FullBagFeedsEightOfTenMaterialsAndLeavesOutTargetDimAndSpeedCards) {
  auto scenario = talisman_scenario();
  scenario.start = "main";
  auto run = run_talisman(std::move(scenario));
  EXPECT_TRUE(in_order(
      run->lines(),
      {"[忍符] 开始自动抽取忍符", "[忍符] 已确认主界面，导航到「忍符」",
       "[忍符] 点击 get_talisman.png: (268, 690)", "[忍符] 点击 one_click_wish.png: (640, 590)",
       "[忍符] 右侧达摩亮度 95.0 / 左侧 60.0 -> 普通",
       "[忍符] 右侧达摩亮度 150.0 / 左侧 60.0 -> 点亮", "[忍符] 最右达摩点亮，手动点一次",
       "[忍符] 检测到忍符背包已满，开始清理", "[忍符] 点击 purple_option.png: (755, 222)",
       "[忍符] 选中紫色 1 级忍符: (870, 220)", "[忍符] 本次共选择 8 个紫色 1 级材料",
       "[忍符] 点击 confirm_upgrade.png: (640, 648)", "[忍符] 已消耗 1 级材料，准备继续许愿",
       "[忍符] 检测到忍符背包已满，开始清理", "[忍符] 当前列表中未找到紫色 1 级忍符",
       kTalismanStopped}));
  EXPECT_EQ(run->lines().back(), kTalismanStopped);
  EXPECT_EQ(run->count("[忍符] 右侧达摩亮度 95.0 / 左侧 60.0 -> 普通"), 1u);
  EXPECT_EQ(run->taps_in("draw_lit"), (Lines{"1040,330"}));
  EXPECT_EQ(starting_with(*run, kMaterialLine).size(), 8u);
  EXPECT_EQ(run->count(kSwipeOn), 0u);
  // The plain purple cards only: never the target, the dim, the speed card,
  // the one too dark beside the others, the blue one or the level-2 one.
  const std::set<std::string> plain = {"970,220", "1070,220", "870,350", "970,350", "1170,350",
                                       "870,480", "970,480",  "870,610", "970,610"};
  const Lines fed = run->taps_in("materials_full");
  ASSERT_EQ(fed.size(), 9u);  // eight cards and the confirm button
  EXPECT_EQ(fed.back(), "640,648");
  const std::set<std::string> cards(fed.begin(), fed.end() - 1);
  EXPECT_EQ(cards.size(), 8u);
  for (const auto& card : cards)
    EXPECT_TRUE(plain.count(card)) << card;
  for (const auto& line : starting_with(*run, kMaterialLine))
    EXPECT_NE(line.find(" 亮度 "), std::string::npos) << line;
}

TEST(NinjaTalismanTest, MaterialsComeFromASecondScreenAndNoneFailTheClearing) {
  {
    SCOPED_TRACE("three on the first screen, one on the second");
    auto run = clear_bag("materials_few", true);
    // The card within 18 of the brightest is taken, the one 25 darker not.
    EXPECT_EQ(run->taps_in("materials_few"), (Lines{"970,350", "1070,480", "970,220"}));
    EXPECT_EQ(run->count(kSwipeOn), 1u);
    // Taps are remembered by screen position across the swipe: the card now
    // at (970, 220) is taken for the one tapped there before.
    EXPECT_EQ(run->taps_in("materials_next"), (Lines{"1170,350", "640,648"}));
    EXPECT_EQ(run->count("[忍符] 本次共选择 4 个紫色 1 级材料"), 1u);
    EXPECT_EQ(run->count("[忍符] 已消耗 1 级材料，准备继续许愿"), 1u);
  }
  {
    SCOPED_TRACE("none on three screens");
    auto run = clear_bag("materials_none", false);
    EXPECT_EQ(run->count(kSwipeOn), 2u);
    EXPECT_TRUE(run->taps_in("materials_none").empty());
    EXPECT_EQ(run->lines().back(), "[忍符] 没有可手动选择的紫色 1 级材料");
    EXPECT_EQ(run->count("[忍符] 点击 confirm_upgrade.png: (640, 648)"), 0u);
    size_t swipes = 0;
    for (const auto& event : run->session.device->events()) {
      if (event.kind == "swipe") {
        ++swipes;
        EXPECT_EQ(event.args, (Lines{"1050", "610", "1050", "350", "450"}));
      }
    }
    EXPECT_EQ(swipes, 2u);
  }
  {
    SCOPED_TRACE("a bag without its quality filter");
    auto run = clear_bag("materials_full", false, std::nullopt, "full_bare");
    EXPECT_EQ(run->lines().back(), "[忍符] 未识别到品质筛选按钮");
    EXPECT_EQ(run->session.device->current_scene(), "bag_bare");
  }
}

// The dialog: the day's check box, the field, the password typed (never
// printed), the confirm buttons. After the upgrade button it is answered
// and the clearing goes on (to a list without materials here); shown at the
// start without a password, or with a typing that times out, it stays and
// the run ends before any wish.
TEST(NinjaTalismanTest, SecondaryPasswordIsAnsweredOrEndsTheRunWithoutShowingIt) {
  const char* const kStays = "[忍符] 二级密码仍未解除，请检查是否已设置正确密码";
  struct Case {
    std::string label;
    std::string start;
    std::optional<std::string> password;
    bool slow_typing;
    Lines lines;
    Lines taps;  // on the dialog
  };
  const std::vector<Case> cases = {
      {"typed",
       "full",
       kTalismanPassword,
       false,
       {"[忍符] 输入二级密码（6 位）", "[忍符] 点击 tow_password_enter.png: (575, 456)",
        "[忍符] 点击 tow_password_ensure.png: (825, 466)", "[忍符] 二级密码已处理",
        "[忍符] 没有可手动选择的紫色 1 级材料"},
       {"395,391", "440,325"}},
      {"none set",
       "password",
       std::nullopt,
       false,
       {"[忍符] 点击 tow_password_ensure.png: (825, 466)", kStays},
       {"395,391", "825,466"}},
      {"typing timed out",
       "password",
       kTalismanPassword,
       true,
       {"[忍符] 输入二级密码（6 位）",
        "[忍符] 输入二级密码失败: 命令超时，8 秒后已终止: adb shell input text ******", kStays},
       {"395,391", "440,325", "575,456", "825,466"}},
      {"no confirm button",
       "password_bare",
       std::nullopt,
       false,
       {"[忍符] 密码确认按钮未识别，使用相对坐标", kStays},
       {"395,391", "825,470"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::unique_ptr<TalismanRun> run;
    if (c.start == "full") {
      // The clearing, where the dialog follows the upgrade button.
      run = clear_bag("password", false, c.password);
    } else {
      auto scenario = talisman_scenario("password");
      scenario.start = c.start;
      if (c.slow_typing)
        scenario.faults.slow.push_back({"input text", 30, 1, false});
      run = run_talisman(std::move(scenario), c.password);
    }
    Lines expected = {"[忍符] 检测到二级密码确认框，勾选当日不再提示"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_TRUE(in_order(run->lines(), expected));
    EXPECT_EQ(run->lines().back(), c.lines.back());
    const std::string dialog = c.start == "password_bare" ? c.start : "password";
    EXPECT_EQ(run->taps_in(dialog), c.taps);
    EXPECT_EQ(run->session.device->current_scene() == dialog, c.label != "typed");
    for (const auto& line : run->lines())
      EXPECT_EQ(line.find(kTalismanPassword), std::string::npos) << line;
  }
}

// A wish button that is gone by the time it is tapped: five failures in a
// row end the run. A page that never shows (no main screen, or no capture at
// all) ends it before any wish, after six passes.
TEST(NinjaTalismanTest, FiveFailedWishesOrAnUnreachablePageEndTheRun) {
  struct Case {
    std::string start;
    int failing_captures;
    std::string last_line;
    size_t failures;
  };
  for (const auto& c : {Case{"flicker", 0, kTalismanStopped, 5},
                        Case{"materials_none", 0, "[忍符] 无法进入忍符页面", 0},
                        Case{"draw", -1, "[忍符] 无法进入忍符页面", 0}}) {
    SCOPED_TRACE(c.start + " " + std::to_string(c.failing_captures));
    auto scenario = talisman_scenario();
    scenario.start = c.start;
    scenario.faults.failing_captures = c.failing_captures;
    auto run = run_talisman(std::move(scenario));
    EXPECT_EQ(run->count("[忍符] 未识别到「一键许愿」按钮"), c.failures);
    EXPECT_EQ(run->lines().back(), c.last_line);
    EXPECT_TRUE(run->taps().empty());
  }
}

}  // namespace
}  // namespace quillet
