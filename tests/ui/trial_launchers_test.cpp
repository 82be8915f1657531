// The lobby trials' launchers: each builds its script through the window's
// services with the launcher's options, Stop reaches it, and a script whose
// start() throws ends only its worker.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "ui/stand_in_script.h"
#include "ui/window_fixture.h"

namespace quillet::ui {
namespace {

using Bond = StandIn<BondDuelScript>;
using Attack = StandIn<AttackDefenseTrainingScript>;
using Twin = StandIn<TwinTrialScript>;
using Peak = StandIn<PeakTrialScript>;

class TrialLaunchersTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    Peak::throws = false;
    customize = [this](WindowServices& services) {
      services.make_bond_duel = [this](const std::string& d, const std::string& a,
                                       const ArenaOptions& o, const Runtime& r) {
        return keep(bonds, std::make_shared<Bond>(d, a, o, r));
      };
      services.make_attack_defense = [this](const std::string& d, const std::string& a,
                                            const ArenaOptions& o, const std::string& s,
                                            const Runtime& r) {
        return keep(attacks, std::make_shared<Attack>(d, a, o, s, r));
      };
      services.make_twin_trial = [this](const std::string& d, const std::string& a,
                                        const ArenaOptions& o, const std::string& role,
                                        const Runtime& r) {
        return keep(twins, std::make_shared<Twin>(d, a, o, role, r));
      };
      services.make_peak_trial = [this](const std::string& d, const std::string& a,
                                        const ArenaOptions& o, const Runtime& r) {
        return keep(peaks, std::make_shared<Peak>(d, a, o, r));
      };
    };
  }
  void TearDown() override {
    if (window)
      window->stop_script();  // no worker outlives its test
    MainWindowTest::TearDown();
  }
  template <typename Script>
  std::shared_ptr<Script> keep(std::vector<std::shared_ptr<Script>>& list,
                               std::shared_ptr<Script> script) {
    list.push_back(script);
    return script;
  }
  bool logged(const QString& line) { return log_lines(*window).contains(line); }

  std::vector<std::shared_ptr<Bond>> bonds;
  std::vector<std::shared_ptr<Attack>> attacks;
  std::vector<std::shared_ptr<Twin>> twins;
  std::vector<std::shared_ptr<Peak>> peaks;
};

TEST_F(TrialLaunchersTest, EachStartsItsScriptWithTheLaunchersOptionsAndStopReachesIt) {
  MainWindow& w = open();
  w.basic_stop_on_3_losses_checkbox->setChecked(true);
  w.basic_win_stop_checkbox->setChecked(true);
  w.basic_win_count_combo->setCurrentText("5");
  w.advanced_stop_on_3_losses_checkbox->setChecked(false);
  w.attack_strategy_combo->setCurrentIndex(w.attack_strategy_combo->findData("rewards"));

  select("轮转活动", "羁绊对决");
  w.start_script();
  ASSERT_EQ(bonds.size(), 1u);
  bonds[0]->wait_started();
  EXPECT_EQ(bonds[0]->device_id, "emulator-5554");
  EXPECT_TRUE(bonds[0]->options.stop_on_3_losses);
  EXPECT_EQ(bonds[0]->options.stop_on_wins, 5);
  for (const char* line : {"开始羁绊对决", "请确保游戏分辨率为 1280×720，并已进入羁绊对决主界面",
                           "停止条件：失败累计3场", "停止条件：胜利5场"})
    EXPECT_TRUE(logged(line)) << line;
  EXPECT_EQ(log_lines(w).back(), "羁绊对决脚本已启动");

  select("轮转活动", "攻防特训");
  w.start_script();
  ASSERT_EQ(attacks.size(), 1u);
  attacks[0]->wait_started();
  EXPECT_EQ(attacks[0]->strategy, "rewards");
  EXPECT_TRUE(attacks[0]->options.advanced_mode);
  EXPECT_FALSE(attacks[0]->options.stop_on_3_losses);  // the advanced card's box
  EXPECT_EQ(attacks[0]->options.stop_on_wins, 0);
  EXPECT_TRUE(logged("开始攻防特训：奖励任务（死斗先攻3连胜 → 普通先攻5连胜）"));
  EXPECT_EQ(log_lines(w).back(), "攻防特训脚本已启动");

  w.advanced_stop_on_3_losses_checkbox->setChecked(true);
  select("轮转活动", "双生试炼");
  w.start_script();
  ASSERT_EQ(twins.size(), 1u);
  twins[0]->wait_started();
  EXPECT_EQ(twins[0]->role, "captain");
  EXPECT_TRUE(twins[0]->options.stop_on_3_losses);
  EXPECT_EQ(twins[0]->options.stop_on_wins, 0);
  EXPECT_TRUE(logged("开始双生试炼（队长模式）"));
  EXPECT_EQ(log_lines(w).back(), "双生试炼脚本已启动");

  select("轮转活动", "巅峰试炼");
  w.start_script();
  ASSERT_EQ(peaks.size(), 1u);
  peaks[0]->wait_started();
  EXPECT_TRUE(peaks[0]->options.stop_on_3_losses);
  EXPECT_TRUE(logged("请确保已进入巅峰试炼主界面、分辨率 1280×720"));
  EXPECT_EQ(log_lines(w).back(), "巅峰试炼脚本已启动");

  w.stop_script();
  EXPECT_TRUE(bonds[0]->was_stopped());
  EXPECT_TRUE(attacks[0]->was_stopped());
  EXPECT_TRUE(twins[0]->was_stopped());
  EXPECT_TRUE(peaks[0]->was_stopped());
  EXPECT_EQ(w.status_pill->text(), "已停止");
}

TEST_F(TrialLaunchersTest, AScriptWhoseStartThrowsLeavesTheWindowRunning) {
  MainWindow& w = open();
  Peak::throws = true;
  select("轮转活动", "巅峰试炼");
  w.start_script();
  ASSERT_EQ(peaks.size(), 1u);
  peaks[0]->wait_started();
  // The worker is done once it has let go of its share of the script.
  while (peaks[0].use_count() > 2)
    std::this_thread::yield();
  QApplication::processEvents();
  EXPECT_EQ(w.status_pill->text(), "运行中");            // the run state is left as it was
  EXPECT_FALSE(logged("请将游戏分辨率设置为1280×720"));  // the error stream only
  Peak::throws = false;
  w.start_script();  // the window goes on working
  ASSERT_EQ(peaks.size(), 2u);
  peaks[1]->wait_started();
  w.stop_script();
  EXPECT_TRUE(peaks[1]->was_stopped());
}

}  // namespace
}  // namespace quillet::ui
