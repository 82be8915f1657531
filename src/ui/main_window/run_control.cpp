// Run control: Start with its refusals and dispatch, the launchers, Stop,
// the timed shutdown and the close sequence.
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTimer>
#include <map>
#include <thread>

#include "platform/print_sink.h"
#include "scripts/arena/arena_script.h"
#include "scripts/common/script_host.h"
#include "ui/main_window/arena_selection.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/navigation.h"
#include "ui/main_window/script_worker.h"
#include "ui/widgets/capsule_tabs.h"

namespace quillet::ui {

namespace {

std::vector<std::string> item_values(const QListWidget* list) {
  std::vector<std::string> values;
  for (int i = 0; i < list->count(); ++i)
    values.push_back(list->item(i)->data(Qt::UserRole).toString().toStdString());
  return values;
}

std::optional<std::string> beg_template_of(const QComboBox* box) {
  const QVariant value = box->currentIndex() >= 0 ? box->currentData() : QVariant();
  if (!value.isValid() || value.toString().isEmpty())
    return std::nullopt;
  return value.toString().toStdString();
}

}  // namespace

void MainWindow::start_script() {
  const QString function = _current_function_name();
  const QString script = _current_script_name();
  if (function.isEmpty()) {
    print("请选择功能");
    return;
  }
  if (function == Navigation::kHome) {
    print("首页不执行脚本，请从左侧选择具体功能");
    return;
  }
  if (function == Navigation::kAnnouncement) {
    print("Quill公告仅展示版本信息，不执行脚本");
    return;
  }
  if (function == Navigation::kSummer) {
    print("侠隐谜踪夏活已结束，功能已关闭");
    return;
  }
  if (script.isEmpty()) {
    print("请选择脚本");
    return;
  }
  if (device_combo->currentText().trimmed().isEmpty()) {
    print("请选择设备（若列表为空，请先验证 ADB 路径并刷新设备）");
    return;
  }
  const std::string device = device_combo->currentText().toStdString();
  const std::string path = adb_path_input->text().trimmed().toStdString();
  screenshot = std::make_shared<Screenshot>(path, device, std::nullopt, services_.runtime);
  mouse = std::make_shared<MouseSimulator>(path, device, std::nullopt, services_.runtime);
  _set_run_state("running");
  refresh_session_view();
  console_tabs->set_current(0);
  console_stack->setCurrentIndex(0);
  print("开始执行: " + function.toStdString() + " - " + script.toStdString());

  using Action = std::function<void()>;
  const std::map<std::pair<QString, QString>, Action> actions{
      {{Navigation::kDebug, "连接测试"}, [this] { test_connection(); }},
      {{Navigation::kDebug, "截图测试"}, [this] { test_screenshot(); }},
      {{Navigation::kDebug, "鼠标点击测试"}, [this] { test_mouse_click(); }},
      {{Navigation::kDebug, "坐标脚本调试"}, [this] { test_coordinate_script(); }},
      {{Navigation::kDebug, "识别一手测试"}, [this] { test_first_turn_recognition(); }},
      {{Navigation::kArena, "基础自动挂机"}, [this] { arena_auto_battle(false); }},
      {{Navigation::kArena, "高阶自定义挂机"}, [this] { arena_auto_battle(true); }},
      {{Navigation::kRotating, "羁绊对决"}, [this] { bond_duel_auto(); }},
      {{Navigation::kRotating, "攻防特训"}, [this] { attack_defense_training_auto(); }},
      {{Navigation::kRotating, "双生试炼"}, [this] { twin_trial_auto(); }},
      {{Navigation::kRotating, "巅峰试炼"}, [this] { peak_trial_auto(); }},
      {{Navigation::kRotating, "冠军赛"}, [this] { champion_trial_auto(); }},
      {{Navigation::kRotating, "封印试炼"}, [this] { seal_trial_auto(); }},
      {{Navigation::kDaily, "联军试炼"}, [this] { run_alliance_task(); }},
      {{Navigation::kDaily, "押镖"}, [this] { run_yabiao_task(1); }},
      {{Navigation::kDaily, "押镖×2"}, [this] { run_yabiao_task(2); }},
      {{Navigation::kDaily, "生存探险"}, [this] { run_sa_task(); }},
      {{Navigation::kDaily, "一键扫荡忍者碎片"}, [this] { run_ninja_fragments_task(); }},
      {{Navigation::kDaily, "自动泡温泉"}, [this] { run_hot_spring_task(); }},
      {{Navigation::kDaily, "忍符许愿"}, [this] { run_ninja_talisman_task(); }},
      {{Navigation::kPipelines, "联军试炼→生存探险→忍者碎片扫荡"},
       [this] { run_daily_combination_task(false, false, false); }},
      {{Navigation::kPipelines, "联军试炼→生存探险→竞技场"},
       [this] { run_daily_combination_task(true, false, true); }},
      {{Navigation::kPipelines, "联军试炼→生存探险→忍者碎片扫荡→竞技场"},
       [this] { run_daily_combination_task(true, false, false); }},
      {{Navigation::kPipelines, "押镖×2→联军试炼→生存探险→忍者碎片扫荡→竞技场"},
       [this] { run_daily_combination_task(true, true, false); }},
      {{Navigation::kRotating, "幻境探险"}, [this] { dreamland_explorer(); }},
  };
  auto found = actions.find({function, script});
  if (found != actions.end()) {
    found->second();
    return;
  }
  if (Navigation::scripts_for(function).contains(script))
    print("该脚本暂未开放: " + function.toStdString() + " - " + script.toStdString());
}

ArenaOptions MainWindow::_get_arena_settings() const {
  ArenaOptions settings;
  settings.selected_ninjas = item_values(selected_ninja_list);
  settings.selected_scripts = item_values(selected_script_list);
  settings.stop_on_3_losses = advanced_stop_on_3_losses_checkbox->isChecked();
  settings.stop_on_wins = 0;
  settings.enable_ultimates = advanced_operation_type_combo->currentIndex() == 1;
  settings.beg_in_battle = advanced_beg_checkbox->isChecked();
  settings.beg_template = beg_template_of(advanced_beg_template_combo);
  settings.beg_only_without_first_turn = advanced_beg_only_without_first_checkbox->isChecked();
  settings.obito_ultimate = obito_ultimate_checkbox->isChecked();
  const QVariant mode = arena_match_mode_combo->currentData();
  settings.battle_mode = mode.isValid() ? mode.toString().toStdString() : "rank";
  const QVariant limit = arena_max_matches_combo->currentData();
  settings.max_matches = limit.isValid() ? limit.toInt() : 0;
  return settings;
}

ArenaSelection MainWindow::_arena_selection() const {
  return {advanced_operation_type_combo->currentIndex(), item_values(selected_ninja_list),
          item_values(selected_script_list)};
}

bool MainWindow::_validate_arena_settings() {
  return validate_arena_selection(_arena_selection());
}

void MainWindow::arena_auto_battle(bool advanced_mode) {
  print(std::string("开始竞技场自动战斗（") + (advanced_mode ? "高阶" : "基础") + "模式）");
  std::vector<std::string> ninjas, scripts;
  if (advanced_mode) {
    ninjas = item_values(selected_ninja_list);
    scripts = item_values(selected_script_list);
    if (ninjas.empty() && scripts.empty()) {
      print("警告：高阶模式未选择任何忍者或坐标脚本，将使用基础模式");
      advanced_mode = false;
    } else {
      if (!ninjas.empty())
        print("已选择 " + std::to_string(ninjas.size()) + " 个忍者");
      if (!scripts.empty())
        print("已选择 " + std::to_string(scripts.size()) + " 个坐标脚本");
    }
  }
  ArenaOptions options;
  if (advanced_mode) {
    options.stop_on_3_losses = advanced_stop_on_3_losses_checkbox->isChecked();
    switch (advanced_operation_type_combo->currentIndex()) {
      case 1:
        options.enable_ultimates = true;
        options.selected_ninjas = ninjas;
        break;
      case 2:
        options.selected_scripts = scripts;
        break;
      default:
        // The advanced card's three-loss box still counts; no win limit.
        print("未选择操作类型，将使用基础模式");
        advanced_mode = false;
        break;
    }
  } else {
    options.stop_on_3_losses = basic_stop_on_3_losses_checkbox->isChecked();
    if (basic_win_stop_checkbox->isChecked())
      options.stop_on_wins = basic_win_count_combo->currentText().toInt();
  }
  options.advanced_mode = advanced_mode;
  options.beg_in_battle = advanced_beg_checkbox->isChecked();
  if (options.beg_in_battle) {
    options.beg_template = beg_template_of(advanced_beg_template_combo);
    options.beg_only_without_first_turn = advanced_beg_only_without_first_checkbox->isChecked();
  }
  options.obito_ultimate = advanced_mode && obito_ultimate_checkbox->isChecked();
  const ArenaOptions settings = _get_arena_settings();
  options.battle_mode = settings.battle_mode;
  options.max_matches = settings.max_matches;

  arena_script = services_.make_arena(device_combo->currentText().toStdString(),
                                      adb_path_input->text().trimmed().toStdString(), options,
                                      services_.runtime);
  start_worker(arena_script);
  print("竞技场自动战斗脚本已启动");
}

void MainWindow::bond_duel_auto() {
  print("开始羁绊对决");
  print("请确保游戏分辨率为 1280×720，并已进入羁绊对决主界面");
  ArenaOptions options;
  options.stop_on_3_losses = basic_stop_on_3_losses_checkbox->isChecked();
  if (basic_win_stop_checkbox->isChecked())
    options.stop_on_wins = basic_win_count_combo->currentText().toInt();  // 0 when not a number
  if (options.stop_on_3_losses)
    print("停止条件：失败累计3场");
  if (options.stop_on_wins > 0)
    print("停止条件：胜利" + std::to_string(options.stop_on_wins) + "场");
  if (!options.stop_on_3_losses && options.stop_on_wins <= 0)
    print("停止条件：未设置（需手动停止）");
  bond_duel_script = services_.make_bond_duel(device_combo->currentText().toStdString(),
                                              adb_path_input->text().trimmed().toStdString(),
                                              options, services_.runtime);
  start_worker(bond_duel_script);
  print("羁绊对决脚本已启动");
}

void MainWindow::attack_defense_training_auto() {
  const QVariant chosen = attack_strategy_combo->currentData();
  const std::string strategy =
      chosen.isValid() && !chosen.toString().isEmpty() ? chosen.toString().toStdString() : "daily";
  print("开始攻防特训：" + attack_defense_strategy_name(strategy));
  print("请确保已进入攻防特训主界面、分辨率 1280×720，并选择「先攻」阵营");
  attack_defense_script = services_.make_attack_defense(
      device_combo->currentText().toStdString(), adb_path_input->text().trimmed().toStdString(),
      _get_arena_settings(), strategy, services_.runtime);
  start_worker(attack_defense_script);
  print("攻防特训脚本已启动");
}

void MainWindow::twin_trial_auto() {
  print("开始双生试炼（队长模式）");
  print("请确保已进入双生试炼主界面、分辨率 1280×720，且当前身份为队长");
  twin_trial_script = services_.make_twin_trial(
      device_combo->currentText().toStdString(), adb_path_input->text().trimmed().toStdString(),
      _get_arena_settings(), "captain", services_.runtime);
  start_worker(twin_trial_script);
  print("双生试炼脚本已启动");
}

void MainWindow::peak_trial_auto() {
  print("开始巅峰试炼");
  print("请确保已进入巅峰试炼主界面、分辨率 1280×720");
  peak_trial_script = services_.make_peak_trial(device_combo->currentText().toStdString(),
                                                adb_path_input->text().trimmed().toStdString(),
                                                _get_arena_settings(), services_.runtime);
  start_worker(peak_trial_script);
  print("巅峰试炼脚本已启动");
}

void MainWindow::champion_trial_auto() {
  const QVariant chosen = champion_max_matches_combo->currentData();
  const int max_matches = chosen.isValid() ? chosen.toInt() : 0;
  print("开始冠军赛：完整战斗场次 = " +
        (max_matches == 0 ? std::string("不限") : std::to_string(max_matches)));
  print("请确保分辨率 1280×720；脚本会从主界面进入，或直接从冠军赛大厅开始");
  ArenaOptions settings = _get_arena_settings();
  settings.max_matches = 0;  // the champion's own target replaces the arena's
  settings.selected_scripts.clear();
  champion_trial_script = services_.make_champion_trial(
      device_combo->currentText().toStdString(), adb_path_input->text().trimmed().toStdString(),
      max_matches, settings, services_.runtime);
  start_worker(champion_trial_script);
  print("冠军赛脚本已启动");
}

void MainWindow::seal_trial_auto() {
  const bool full_daily = seal_full_daily_checkbox->isChecked();
  print("开始封印试炼");
  if (full_daily)
    print("启用封印试炼日活拿满模式：5场战斗，至少2胜");
  seal_trial_script = services_.make_seal_trial(device_combo->currentText().toStdString(),
                                                adb_path_input->text().trimmed().toStdString(),
                                                full_daily, services_.runtime);
  start_worker(seal_trial_script);
  print("封印试炼脚本已启动");
}

void MainWindow::stop_script() {
  // The order of the kinds is the order Stop reaches them in.
  if (arena_script)
    arena_script->stop();
  if (dreamland_script)
    dreamland_script->stop();
  if (seal_trial_script)
    seal_trial_script->stop();
  if (bond_duel_script)
    bond_duel_script->stop();
  if (attack_defense_script)
    attack_defense_script->stop();
  if (twin_trial_script)
    twin_trial_script->stop();
  if (peak_trial_script)
    peak_trial_script->stop();
  if (champion_trial_script)
    champion_trial_script->stop();
  if (alliance_script)
    alliance_script->stop();
  if (yabiao_script)
    yabiao_script->stop();
  if (sa_script)
    sa_script->stop();
  if (ninja_fragments_script)
    ninja_fragments_script->stop();
  if (daily_combination_script)
    daily_combination_script->stop();
  if (hot_spring_script)
    hot_spring_script->stop();
  if (ninja_talisman_script)
    ninja_talisman_script->stop();
  _set_run_state("stopped");
  print("脚本已停止");
}

void MainWindow::on_timer_shutdown_toggled(bool checked) {
  if (checked) {
    shutdown_countdown.start(timer_shutdown_combo->currentData().toInt());
    timer_shutdown_combo->setEnabled(false);
    timer_label->setText(shutdown_countdown.text());
    print("定时关闭已启动：" + timer_shutdown_combo->currentText().toStdString() + " 后自动退出");
    console_tabs->set_current(1);
    console_stack->setCurrentIndex(1);
    if (!shutdown_timer) {
      shutdown_timer = new QTimer(this);
      shutdown_timer->setInterval(1000);
      connect(shutdown_timer, &QTimer::timeout, this, &MainWindow::_on_shutdown_tick);
    }
    shutdown_timer->start();
    return;
  }
  if (shutdown_timer)
    shutdown_timer->stop();
  shutdown_countdown.cancel();
  timer_label->clear();
  timer_shutdown_combo->setEnabled(true);
  print("定时关闭已取消");
}

void MainWindow::_on_shutdown_tick() {
  if (shutdown_countdown.tick()) {
    print("定时关闭时间到，正在停止脚本并退出...");
    if (shutdown_timer)
      shutdown_timer->stop();
    stop_script();
    skip_close_confirm = true;
    close();
    return;
  }
  timer_label->setText(shutdown_countdown.text());
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (closing) {
    event->accept();
    return;
  }
  if (!skip_close_confirm && !services_.confirm_close(this)) {
    event->ignore();
    return;
  }
  closing = true;
  if (shutdown_timer)
    shutdown_timer->stop();
  stop_script();
  event->accept();
  QTimer::singleShot(100, this, &MainWindow::_force_exit);
}

void MainWindow::_force_exit() {
  if (force_exit_started)
    return;
  force_exit_started = true;
  services_.quit_application();
  // Whatever a worker is still waiting on, the process ends 1.2 s from now.
  std::thread([clock = services_.runtime.clock, end = services_.end_process] {
    clock->sleep(1.2);
    end();
  }).detach();
}

}  // namespace quillet::ui
