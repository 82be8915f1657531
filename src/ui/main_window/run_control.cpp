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
#include "scripts/common/script_registry.h"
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
  if (function == Navigation::kStudio) {
    print("模板工坊不执行脚本，请在页面中截取、测试和保存模板");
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
  };
  auto found = actions.find({function, script});
  if (found != actions.end()) {
    found->second();
    return;
  }
  for (const ScriptKind& kind : script_kinds()) {
    for (const LaunchEntry& entry : kind.entries) {
      if (function.toStdString() == entry.group && script.toStdString() == entry.label) {
        launch(kind, entry);
        return;
      }
    }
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

void MainWindow::launch(const ScriptKind& kind, const LaunchEntry& entry) {
  auto read = _launch_options(kind.id, entry.preset);
  if (!read)
    return;
  const ScriptOptions options = read->with_defaults(kind.options);
  if (kind.lines_before) {
    for (const std::string& line : kind.lines_before(options))
      print(line);
  }
  auto script = _launched_script(kind, options);
  running_scripts[kind.id] = script;
  start_worker(script);
  for (const std::string& line : kind.lines_after)
    print(line);
}

std::shared_ptr<Script> MainWindow::running_script(const std::string& kind) const {
  auto found = running_scripts.find(kind);
  return found == running_scripts.end() ? nullptr : found->second;
}

void MainWindow::stop_script() {
  // The registry's order is the order Stop reaches the kinds in.
  for (const ScriptKind& kind : script_kinds()) {
    if (auto script = running_script(kind.id))
      script->stop();
  }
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
