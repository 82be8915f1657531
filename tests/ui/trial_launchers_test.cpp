// The lobby trials' launchers: each builds its script through the window's
// services with the launcher's options, Stop reaches it, and a script whose
// start() throws ends only its worker.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "scripts/arena/arena_kind.h"
#include "scripts/trials/attack_defense_training_script.h"
#include "scripts/trials/bond_duel_script.h"
#include "scripts/trials/champion_trial_script.h"
#include "scripts/trials/peak_trial_script.h"
#include "scripts/trials/seal_trial_script.h"
#include "scripts/trials/trial_kinds.h"
#include "scripts/trials/twin_trial_script.h"
#include "ui/stand_in_script.h"
#include "ui/window_fixture.h"

namespace quillet::ui {
namespace {

using Bond = StandIn<BondDuelScript>;
using Attack = StandIn<AttackDefenseTrainingScript>;
using Twin = StandIn<TwinTrialScript>;
using Peak = StandIn<PeakTrialScript>;
using Champion = StandIn<ChampionTrialScript>;
using Seal = StandIn<SealTrialScript>;

class TrialLaunchersTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    Peak::throws = false;
    customize = [this](WindowServices& services) {
      build_doubles(
          services,
          {{"bond_duel",
            [this](const std::string& d, const std::string& a, const ScriptOptions& o,
                   const Runtime& r) {
              return keep(bonds, std::make_shared<Bond>(d, a, arena_options_of(o), r));
            }},
           {"attack_defense",
            [this](const std::string& d, const std::string& a, const ScriptOptions& o,
                   const Runtime& r) {
              return keep(attacks, std::make_shared<Attack>(d, a, arena_options_of(o),
                                                            *o.text("strategy"), r));
            }},
           {"twin_trial",
            [this](const std::string& d, const std::string& a, const ScriptOptions& o,
                   const Runtime& r) {
              return keep(twins,
                          std::make_shared<Twin>(d, a, arena_options_of(o), *o.text("role"), r));
            }},
           {"peak_trial",
            [this](const std::string& d, const std::string& a, const ScriptOptions& o,
                   const Runtime& r) {
              return keep(peaks, std::make_shared<Peak>(d, a, arena_options_of(o), r));
            }},
           {"champion_trial",
            [this](const std::string& d, const std::string& a, const ScriptOptions& o,
                   const Runtime& r) {
              champion_settings.push_back(champion_arena_options(o));
              return keep(champions, std::make_shared<Champion>(d, a, o.number("max_matches"),
                                                                champion_arena_options(o), r));
            }},
           {"seal_trial", [this](const std::string& d, const std::string& a, const ScriptOptions& o,
                                 const Runtime& r) {
              return keep(seals, std::make_shared<Seal>(d, a, o.flag("full_daily"), r));
            }}});
    };
  }
  void TearDown() override {
    if (window)
      window->stop_script();  // no worker outlives its test
    MainWindowTest::TearDown();
  }
  template <typename Double>
  std::shared_ptr<Script> keep(std::vector<std::shared_ptr<Double>>& list,
                               std::shared_ptr<Double> script) {
    list.push_back(script);
    return as_script(script);
  }
  bool logged(const QString& line) { return log_lines(*window).contains(line); }

  std::vector<std::shared_ptr<Bond>> bonds;
  std::vector<std::shared_ptr<Attack>> attacks;
  std::vector<std::shared_ptr<Twin>> twins;
  std::vector<std::shared_ptr<Peak>> peaks;
  std::vector<std::shared_ptr<Champion>> champions;
  std::vector<ArenaOptions> champion_settings;  // as the launcher handed them over
  std::vector<std::shared_ptr<Seal>> seals;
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

TEST_F(TrialLaunchersTest, ChampionAndSealStartWithTheirOptionsAndStopReachesThem) {
  MainWindow& w = open();
  w.champion_max_matches_combo->setCurrentIndex(w.champion_max_matches_combo->findData(3));
  w.arena_max_matches_combo->setCurrentIndex(w.arena_max_matches_combo->findData(5));
  auto* script_item = new QListWidgetItem("开局2手奥义");
  script_item->setData(Qt::UserRole, "开局2手奥义");
  w.selected_script_list->addItem(script_item);
  w.advanced_stop_on_3_losses_checkbox->setChecked(true);
  w.seal_full_daily_checkbox->setChecked(true);

  select("轮转活动", "冠军赛");
  w.start_script();
  ASSERT_EQ(champions.size(), 1u);
  champions[0]->wait_started();
  EXPECT_EQ(champions[0]->max_matches, 3);
  EXPECT_EQ(champion_settings[0].max_matches, 0);  // the arena's own limit is left out
  EXPECT_TRUE(champion_settings[0].selected_scripts.empty());
  EXPECT_TRUE(champion_settings[0].stop_on_3_losses);
  EXPECT_EQ(champions[0]->options.selected_scripts, std::vector<std::string>{"1手断1手"});
  EXPECT_TRUE(logged("开始冠军赛：完整战斗场次 = 3"));
  EXPECT_TRUE(logged("请确保分辨率 1280×720；脚本会从主界面进入，或直接从冠军赛大厅开始"));
  EXPECT_EQ(log_lines(w).back(), "冠军赛脚本已启动");

  w.champion_max_matches_combo->setCurrentIndex(w.champion_max_matches_combo->findData(0));
  w.start_script();
  ASSERT_EQ(champions.size(), 2u);
  champions[1]->wait_started();
  EXPECT_EQ(champions[1]->max_matches, 0);
  EXPECT_TRUE(logged("开始冠军赛：完整战斗场次 = 不限"));

  select("轮转活动", "封印试炼");
  w.start_script();
  ASSERT_EQ(seals.size(), 1u);
  seals[0]->wait_started();
  EXPECT_TRUE(seals[0]->full_daily);
  EXPECT_EQ(seals[0]->device_id, "emulator-5554");
  EXPECT_TRUE(logged("开始封印试炼"));
  EXPECT_TRUE(logged("启用封印试炼日活拿满模式：5场战斗，至少2胜"));
  EXPECT_EQ(log_lines(w).back(), "封印试炼脚本已启动");

  w.seal_full_daily_checkbox->setChecked(false);
  const int before = log_lines(w).size();
  w.start_script();
  ASSERT_EQ(seals.size(), 2u);
  seals[1]->wait_started();
  EXPECT_FALSE(seals[1]->full_daily);
  EXPECT_FALSE(log_lines(w).mid(before).contains("启用封印试炼日活拿满模式：5场战斗，至少2胜"));

  w.stop_script();
  // Stop reaches the newest of each kind; the replaced one runs on.
  EXPECT_TRUE(champions[1]->was_stopped());
  EXPECT_FALSE(champions[0]->was_stopped());
  EXPECT_TRUE(seals[1]->was_stopped());
  EXPECT_FALSE(seals[0]->was_stopped());
  champions[0]->stop();
  seals[0]->stop();
}

TEST_F(TrialLaunchersTest, AScriptWhoseStartThrowsLeavesTheWindowRunning) {
  MainWindow& w = open();
  Peak::throws = true;
  select("轮转活动", "巅峰试炼");
  w.start_script();
  ASSERT_EQ(peaks.size(), 1u);
  peaks[0]->wait_started();
  // The worker is done once it has let go of its share of the script.
  const std::shared_ptr<Script> running = w.running_script("peak_trial");
  while (running.use_count() > 2)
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
