// Start, Stop, the launchers' options, the timed shutdown, the close
// sequence and the log bridge, with a stand-in arena script.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QTextEdit>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/print_sink.h"
#include "scripts/arena/arena_kind.h"
#include "scripts/arena/arena_script.h"
#include "sim_session.h"
#include "support/sim_fixture.h"
#include "ui/main_window/shutdown_countdown.h"
#include "ui/stand_in_script.h"
#include "ui/widgets/capsule_tabs.h"
#include "ui/window_fixture.h"

namespace quillet::ui {
namespace {

using ArenaStandIn = StandIn<ArenaScript>;

class RunControlTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    customize = [this](WindowServices& services) {
      build_doubles(services,
                    {{"arena", [this](const std::string& device, const std::string& adb,
                                      const ScriptOptions& options, const Runtime& runtime) {
                        auto script = std::make_shared<ArenaStandIn>(
                            device, adb, arena_options_of(options), runtime);
                        arenas.push_back(script);
                        return as_script(script);
                      }}});
      services.end_process = [this] {
        std::lock_guard<std::mutex> lock(exit_mutex);
        ++exits;
        exit_changed.notify_all();
      };
      services.confirm_close = [this](QWidget*) {
        ++confirmations;
        return confirm_answer;
      };
    };
  }
  void TearDown() override {
    for (auto& arena : arenas) {  // no worker outlives its test
      arena->stop();
      arena->wait_ended();
    }
    MainWindowTest::TearDown();
  }
  QStringList new_lines(const MainWindow& w, int& seen) {
    const QStringList all = log_lines(w);
    const QStringList fresh = all.mid(seen);
    seen = all.size();
    return fresh;
  }

  std::vector<std::shared_ptr<ArenaStandIn>> arenas;
  std::mutex exit_mutex;
  std::condition_variable exit_changed;
  int exits = 0;
  int confirmations = 0;
  bool confirm_answer = false;
};

TEST_F(RunControlTest, StartRefusesInOrder) {
  runner->answers.clear();
  runner->answer("adb devices", testing::FakeRunner::exited(0, "List of devices attached\n\n"));
  MainWindow& w = open();
  int seen = log_lines(w).size();
  struct Case {
    std::function<void()> choose;
    QString line;
  };
  const Case cases[] = {
      {[&] { w.function_list->setCurrentRow(-1); }, "请选择功能"},
      {[&] { select("首页"); }, "首页不执行脚本，请从左侧选择具体功能"},
      {[&] { select("Quill公告"); }, "Quill公告仅展示版本信息，不执行脚本"},
      {[&] { select(Navigation::kSummer); }, "侠隐谜踪夏活已结束，功能已关闭"},
      {[&] {
         select("竞技场功能");
         w.script_list->setCurrentRow(-1);
       },
       "请选择脚本"},
      {[&] { select("竞技场功能", "基础自动挂机"); },
       "请选择设备（若列表为空，请先验证 ADB 路径并刷新设备）"},
  };
  for (const Case& c : cases) {
    c.choose();
    new_lines(w, seen);
    w.start_script();
    EXPECT_EQ(new_lines(w, seen), QStringList{c.line});
    EXPECT_EQ(w.status_pill->property("state").toString(), "idle");
  }
  EXPECT_TRUE(arenas.empty());
}

TEST_F(RunControlTest, TheBasicArenaStartsOnTheLogTabWithItsStopConditions) {
  MainWindow& w = open();
  select("竞技场功能", "基础自动挂机");
  w.console_tabs->set_current(1, true);
  ASSERT_EQ(w.console_stack->currentIndex(), 1);
  w.basic_stop_on_3_losses_checkbox->setChecked(true);
  w.basic_win_stop_checkbox->setChecked(true);
  w.basic_win_count_combo->setCurrentText("7");
  w.arena_match_mode_combo->setCurrentIndex(1);
  w.arena_max_matches_combo->setCurrentText("3");
  int seen = log_lines(w).size();
  w.start_script();
  EXPECT_EQ(w.console_tabs->current_index(), 0);
  EXPECT_EQ(w.console_stack->currentIndex(), 0);
  EXPECT_EQ(w.status_pill->text(), "运行中");
  EXPECT_EQ(new_lines(w, seen),
            (QStringList{"开始执行: 竞技场功能 - 基础自动挂机", "开始竞技场自动战斗（基础模式）",
                         "成功加载 7 个操作脚本", "竞技场自动战斗脚本已启动"}));
  ASSERT_EQ(arenas.size(), 1u);
  arenas[0]->wait_started();
  const ArenaOptions& options = arenas[0]->options;
  EXPECT_EQ(arenas[0]->device_id, "emulator-5554");
  EXPECT_FALSE(options.advanced_mode);
  EXPECT_TRUE(options.stop_on_3_losses);
  EXPECT_EQ(options.stop_on_wins, 7);
  EXPECT_EQ(options.battle_mode, "entertainment");
  EXPECT_EQ(options.max_matches, 3);
}

TEST_F(RunControlTest, AnAdvancedArenaWithoutAnOperationTypeRunsInBasicMode) {
  MainWindow& w = open();
  select("竞技场功能", "高阶自定义挂机");
  w.advanced_stop_on_3_losses_checkbox->setChecked(true);
  w.basic_win_stop_checkbox->setChecked(true);  // the basic card does not count here
  w.obito_ultimate_checkbox->setChecked(true);
  w.available_ninja_list->item(0)->setSelected(true);
  w.add_ninjas();
  int seen = log_lines(w).size();
  w.start_script();
  EXPECT_EQ(new_lines(w, seen),
            (QStringList{"开始执行: 竞技场功能 - 高阶自定义挂机", "开始竞技场自动战斗（高阶模式）",
                         "已选择 1 个忍者", "未选择操作类型，将使用基础模式",
                         "成功加载 7 个操作脚本", "竞技场自动战斗脚本已启动"}));
  ASSERT_EQ(arenas.size(), 1u);
  const ArenaOptions& options = arenas[0]->options;
  EXPECT_FALSE(options.advanced_mode);
  EXPECT_TRUE(options.stop_on_3_losses);
  EXPECT_EQ(options.stop_on_wins, 0);
  EXPECT_TRUE(options.selected_ninjas.empty());
  EXPECT_FALSE(options.obito_ultimate);

  // With type 1 the chosen ninja goes, with the ultimates.
  w.advanced_operation_type_combo->setCurrentIndex(1);
  w.advanced_beg_checkbox->setChecked(true);
  w.start_script();
  ASSERT_EQ(arenas.size(), 2u);
  EXPECT_TRUE(arenas[1]->options.advanced_mode);
  EXPECT_TRUE(arenas[1]->options.enable_ultimates);
  EXPECT_EQ(arenas[1]->options.selected_ninjas, std::vector<std::string>{"ninjia_1001.png"});
  EXPECT_TRUE(arenas[1]->options.obito_ultimate);
  EXPECT_EQ(arenas[1]->options.beg_template, "求饶-认输表情");
}

TEST_F(RunControlTest, ThePipelineChecksTheArenaSettingsFirst) {
  MainWindow& w = open();
  select("日常组合技", "联军试炼→生存探险→竞技场");
  int seen = log_lines(w).size();
  w.start_script();
  EXPECT_EQ(new_lines(w, seen),
            (QStringList{"开始执行: 日常组合技 - 联军试炼→生存探险→竞技场",
                         "错误：高阶模式未选择操作类型，请先选择操作类型后重试",
                         "错误：高阶模式配置验证失败，请先配置竞技场高阶模式后重试"}));
  EXPECT_EQ(w.status_pill->text(), "运行中");
  EXPECT_TRUE(arenas.empty());
  w.advanced_operation_type_combo->setCurrentIndex(2);
  EXPECT_FALSE(w._validate_arena_settings());
  EXPECT_EQ(log_lines(w).back(), "错误：高阶模式未选择任何忍者或坐标脚本，请先配置后重试");
  w.available_script_list->item(0)->setSelected(true);
  w.add_scripts();
  EXPECT_TRUE(w._validate_arena_settings());
}

TEST_F(RunControlTest, StopReachesOnlyTheNewestArena) {
  MainWindow& w = open();
  select("竞技场功能", "基础自动挂机");
  w.start_script();
  w.start_script();
  ASSERT_EQ(arenas.size(), 2u);
  arenas[0]->wait_started();
  arenas[1]->wait_started();
  w.stop_script();
  arenas[1]->wait_ended();
  EXPECT_FALSE(arenas[0]->was_stopped());  // runs on until it ends by itself
  EXPECT_EQ(w.status_pill->text(), "已停止");
  EXPECT_EQ(log_lines(w).back(), "脚本已停止");
  // The replaced script lives on with its worker.
  std::weak_ptr<ArenaStandIn> first = arenas[0];
  EXPECT_FALSE(first.expired());
}

TEST_F(RunControlTest, TheTimedShutdownCountsDownThenClosesWithoutAsking) {
  EXPECT_EQ(ShutdownCountdown::countdown_text(3 * 3600 + 25 * 60 + 7), "剩余 03:25:07");
  EXPECT_EQ(ShutdownCountdown::countdown_text(123 * 3600), "剩余 123:00:00");
  MainWindow& w = open();
  select("竞技场功能", "基础自动挂机");
  w.start_script();
  w.timer_shutdown_combo->setCurrentIndex(0);  // 10 s
  w.timer_shutdown_checkbox->setChecked(true);
  EXPECT_FALSE(w.timer_shutdown_combo->isEnabled());
  EXPECT_EQ(w.console_stack->currentIndex(), 1);
  EXPECT_EQ(log_lines(w).back(), "定时关闭已启动：10 秒 (测试) 后自动退出");
  QStringList shown{w.timer_label->text()};
  for (int tick = 0; tick < 10; ++tick) {
    w._on_shutdown_tick();
    shown << w.timer_label->text();
  }
  EXPECT_EQ(shown.first(), "剩余 00:00:10");
  EXPECT_EQ(shown.last(), "剩余 00:00:00");
  EXPECT_EQ(shown.size(), 11);
  EXPECT_TRUE(w.isVisible());
  w._on_shutdown_tick();  // the tick after zero: stop and close, no question asked
  EXPECT_EQ(confirmations, 0);
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(w.closing);
  EXPECT_TRUE(arenas[0]->was_stopped());
  w._force_exit();
  w._force_exit();  // armed once only
  std::unique_lock<std::mutex> lock(exit_mutex);
  exit_changed.wait(lock, [this] { return exits > 0; });
  EXPECT_EQ(exits, 1);
}

TEST_F(RunControlTest, ClearingTheTimedShutdownCancelsIt) {
  MainWindow& w = open();
  w.timer_shutdown_checkbox->setChecked(true);
  w._on_shutdown_tick();
  w.timer_shutdown_checkbox->setChecked(false);
  EXPECT_TRUE(w.timer_shutdown_combo->isEnabled());
  EXPECT_TRUE(w.timer_label->text().isEmpty());
  EXPECT_EQ(w.shutdown_countdown.remaining(), 0);
  EXPECT_EQ(log_lines(w).back(), "定时关闭已取消");
}

TEST_F(RunControlTest, ClosingAsksAndCancelStopsNothing) {
  MainWindow& w = open();
  select("竞技场功能", "基础自动挂机");
  w.start_script();
  arenas[0]->wait_started();
  confirm_answer = false;
  w.close();
  EXPECT_EQ(confirmations, 1);
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(arenas[0]->was_stopped());
  EXPECT_FALSE(w.closing);
  confirm_answer = true;
  w.close();
  EXPECT_EQ(confirmations, 2);
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(arenas[0]->was_stopped());
  EXPECT_TRUE(w.closing);
  w.close();  // a close under way is taken at once
  EXPECT_EQ(confirmations, 2);
}

TEST_F(RunControlTest, PrintedLinesAreTrimmedAndShownAsText) {
  MainWindow& w = open();
  int seen = log_lines(w).size();
  print("   \t ");
  print("带换行的一行\n");
  print("\n  前面的空白留着");
  print("<b>粗体</b> & <a href='x'>链接</a>");
  std::thread([] { print("来自工作线程"); }).join();
  QApplication::processEvents();  // a worker's line comes queued
  EXPECT_EQ(new_lines(w, seen),
            (QStringList{"带换行的一行", "\n  前面的空白留着", "<b>粗体</b> & <a href='x'>链接</a>",
                         "来自工作线程"}));
}

// A real arena whose worker takes its first step only when the test lets it
// go, so Start and Stop pressed in one event-loop turn both come before it.
class HeldArena : public ArenaScript {
 public:
  using ArenaScript::ArenaScript;
  void start() override {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return released_; });
    }
    ArenaScript::start();
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    changed_.notify_all();
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  void wait_ended() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return ended_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false, ended_ = false;
};

TEST_F(MainWindowTest, StartThenStopInOneTurnSendsNothingToTheDevice) {
  auto session = std::make_shared<sim::SimSession>(testing::session_at("arena.json", "ready"));
  std::shared_ptr<HeldArena> arena;
  customize = [&](WindowServices& services) {
    services.runtime = session->runtime;
    build_doubles(services, {{"arena", [&](const std::string& device, const std::string& adb,
                                           const ScriptOptions& options, const Runtime& runtime) {
                                arena = std::make_shared<HeldArena>(
                                    device, adb, arena_options_of(options), runtime);
                                return as_script(arena);
                              }}});
  };
  MainWindow& w = open();
  select("竞技场功能", "基础自动挂机");
  w.start_script();
  w.stop_script();
  ASSERT_TRUE(arena);
  arena->release();
  arena->wait_ended();
  QApplication::processEvents();
  EXPECT_TRUE(session->device->events().empty());
  EXPECT_FALSE(arena->running);
  EXPECT_EQ(w.status_pill->text(), "已停止");
  EXPECT_TRUE(log_lines(w).contains("竞技场自动战斗脚本已停止"));
}

}  // namespace
}  // namespace quillet::ui
