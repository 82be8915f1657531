// The fragment sweep's and the daily pipelines' launchers: the options each
// pipeline is built with, the arena stage's settings under the operation
// type's rule, a validator that judges the choices made at Start and runs
// on the user-interface thread, and Stop reaching both kinds.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QThread>
#include <atomic>
#include <thread>

#include "scripts/daily/daily_kinds.h"
#include "scripts/daily/ninja_fragments_script.h"
#include "support/temp_dir.h"
#include "ui/main_window/ui_thread_call.h"
#include "ui/stand_in_script.h"
#include "ui/window_fixture.h"

namespace quillet::ui {
namespace {

using Sweep = StandIn<NinjaFragmentsScript>;
using Pipeline = StandIn<DailyCombinationScript>;

class PipelineLaunchersTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    customize = [this](WindowServices& services) {
      build_doubles(
          services,
          {{"ninja_fragments",
            [this](const std::string& d, const std::string& a, const ScriptOptions& o,
                   const Runtime& r) {
              sweeps.push_back(std::make_shared<Sweep>(d, a, std::nullopt, o.flag("force"),
                                                       records.file("sweeps.sqlite3"), r));
              return as_script(sweeps.back());
            }},
           {"daily_combination", [this](const std::string& d, const std::string& a,
                                        const ScriptOptions& o, const Runtime& r) {
              pipelines.push_back(std::make_shared<Pipeline>(daily_combination_options_of(d, a, o),
                                                             r, DailyStageFactories{},
                                                             DailyScreenFactory{}));
              return as_script(pipelines.back());
            }}});
    };
  }
  void TearDown() override {
    if (window)
      window->stop_script();
    MainWindowTest::TearDown();
  }
  // Chooses the first ninja and the first coordinate script.
  void choose_both(MainWindow& w) {
    w.available_ninja_list->item(0)->setSelected(true);
    w.add_ninjas();
    w.available_script_list->item(0)->setSelected(true);
    w.add_scripts();
  }
  // Asks the pipeline's validator from a worker, as the pipeline does, while
  // this thread serves the window's events.
  bool ask_from_worker(const DailyCombinationOptions& options) {
    std::atomic<int> answer{-1};
    std::thread worker([&] { answer = options.arena_validator() ? 1 : 0; });
    while (answer < 0)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    return answer == 1;
  }

  testing::TempDir records;
  std::vector<std::shared_ptr<Sweep>> sweeps;
  std::vector<std::shared_ptr<Pipeline>> pipelines;
};

TEST_F(PipelineLaunchersTest, EachPipelineGetsItsFlagsAndTheSettingsOfItsCards) {
  MainWindow& w = open();
  w.advanced_operation_type_combo->setCurrentIndex(1);
  choose_both(w);
  w.sa_country_combo->setCurrentText("木叶森林");
  w.force_sweep_checkbox->setChecked(true);
  w.tow_password_input->setText(" 12ab ");
  struct Case {
    const char* entry;
    bool arena, escort, skip;
  };
  const Case cases[] = {
      {"联军试炼→生存探险→忍者碎片扫荡", false, false, false},
      {"联军试炼→生存探险→竞技场", true, false, true},
      {"联军试炼→生存探险→忍者碎片扫荡→竞技场", true, false, false},
      {"押镖×2→联军试炼→生存探险→忍者碎片扫荡→竞技场", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    select("日常组合技", c.entry);
    w.start_script();
    ASSERT_FALSE(pipelines.empty());
    auto& pipeline = *pipelines.back();
    pipeline.wait_started();
    EXPECT_EQ(object_of<Pipeline>(w.running_script("daily_combination")), pipelines.back());
    const auto& o = pipeline.options;
    EXPECT_EQ(o.device_id, "emulator-5554");
    EXPECT_EQ(o.include_arena, c.arena);
    EXPECT_EQ(o.include_yabiao, c.escort);
    EXPECT_EQ(o.skip_ninja_fragments, c.skip);
    EXPECT_EQ(o.country, std::optional<std::string>("木叶森林"));
    EXPECT_TRUE(o.force_sweep);
    EXPECT_EQ(o.tow_password, std::optional<std::string>("12ab"));
    EXPECT_TRUE(o.arena_validator);
    // Operation type 1: the ninjas with their ultimates, no coordinate scripts.
    if (c.arena) {
      EXPECT_TRUE(o.arena_settings.advanced_mode);
      EXPECT_TRUE(o.arena_settings.enable_ultimates);
      EXPECT_EQ(o.arena_settings.selected_ninjas.size(), 1u);
      EXPECT_TRUE(o.arena_settings.selected_scripts.empty());
    } else {
      EXPECT_TRUE(o.arena_settings.selected_ninjas.empty());
    }
  }
  EXPECT_EQ(pipelines.size(), 4u);
  for (const auto& line : log_lines(w))
    EXPECT_FALSE(line.contains("12ab")) << line.toStdString();
  w.stop_script();
  EXPECT_TRUE(pipelines.back()->was_stopped());
}

TEST_F(PipelineLaunchersTest, TypeTwoGivesTheArenaStageOnlyTheCoordinateScripts) {
  MainWindow& w = open();
  w.advanced_operation_type_combo->setCurrentIndex(2);
  choose_both(w);
  select("日常组合技", "联军试炼→生存探险→竞技场");
  w.start_script();
  ASSERT_EQ(pipelines.size(), 1u);
  const auto& settings = pipelines[0]->options.arena_settings;
  EXPECT_FALSE(settings.enable_ultimates);
  EXPECT_TRUE(settings.selected_ninjas.empty());
  EXPECT_EQ(settings.selected_scripts.size(), 1u);
}

TEST_F(PipelineLaunchersTest, TheValidatorJudgesTheChoicesMadeAtStart) {
  MainWindow& w = open();
  w.advanced_operation_type_combo->setCurrentIndex(1);
  choose_both(w);
  select("日常组合技", "联军试炼→生存探险→忍者碎片扫荡→竞技场");
  w.start_script();
  ASSERT_EQ(pipelines.size(), 1u);
  // Hours later the card is edited into a state that would be refused.
  w.advanced_operation_type_combo->setCurrentIndex(0);
  EXPECT_FALSE(w._validate_arena_settings());
  const int seen = log_lines(w).size();
  EXPECT_TRUE(ask_from_worker(pipelines[0]->options));
  EXPECT_EQ(log_lines(w).size(), seen);  // nothing to say about valid choices
}

TEST_F(PipelineLaunchersTest, ARefusalIsLoggedByTheUserInterfaceThread) {
  // Without the arena the launcher checks nothing; the captured (empty)
  // choices are refused when asked, with the card's own line.
  MainWindow& w = open();
  select("日常组合技", "联军试炼→生存探险→忍者碎片扫荡");
  w.start_script();
  ASSERT_EQ(pipelines.size(), 1u);
  EXPECT_FALSE(ask_from_worker(pipelines[0]->options));
  QApplication::processEvents();
  EXPECT_EQ(log_lines(w).back(), "错误：高阶模式未选择操作类型，请先选择操作类型后重试");
}

TEST_F(PipelineLaunchersTest, AskingRunsOnTheWindowsThreadAndFailsOnceTheWindowIsGone) {
  MainWindow& w = open();
  QPointer<QObject> target(&w);
  std::atomic<QThread*> ran_on{nullptr};
  const auto ask = [&] {
    ran_on = QThread::currentThread();
    return true;
  };
  std::atomic<int> answer{-1};
  std::thread worker([&] { answer = ask_on_thread_of(target, ask) ? 1 : 0; });
  while (answer < 0)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(ran_on.load(), w.thread());
  EXPECT_TRUE(ask_on_thread_of(target, ask));  // on the thread itself: at once
  window.reset();
  EXPECT_FALSE(ask_on_thread_of(target, ask));
}

TEST_F(PipelineLaunchersTest, TheSweepGetsItsForceFlagAndStopReachesIt) {
  MainWindow& w = open();
  w.force_sweep_checkbox->setChecked(true);
  select("日常任务", "一键扫荡忍者碎片");
  const int seen = log_lines(w).size();
  w.start_script();
  ASSERT_EQ(sweeps.size(), 1u);
  sweeps[0]->wait_started();
  EXPECT_TRUE(sweeps[0]->force_sweep);
  EXPECT_EQ(sweeps[0]->device_id, "emulator-5554");
  EXPECT_EQ(object_of<Sweep>(w.running_script("ninja_fragments")), sweeps[0]);
  EXPECT_EQ(log_lines(w).mid(seen), QStringList{"开始执行: 日常任务 - 一键扫荡忍者碎片"});
  w.stop_script();
  sweeps[0]->wait_ended();
  EXPECT_TRUE(sweeps[0]->was_stopped());
}

}  // namespace
}  // namespace quillet::ui
