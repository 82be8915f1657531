// The fragment sweep's and the daily pipelines' launchers.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "platform/print_sink.h"
#include "ui/main_window/arena_selection.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/script_worker.h"
#include "ui/main_window/ui_thread_call.h"

namespace quillet::ui {

void MainWindow::run_ninja_fragments_task() {
  ninja_fragments_script = services_.make_ninja_fragments(
      device_combo->currentText().toStdString(), adb_path_input->text().trimmed().toStdString(),
      force_sweep_checkbox->isChecked(), services_.runtime);
  start_worker(ninja_fragments_script);
}

void MainWindow::run_daily_combination_task(bool include_arena, bool include_yabiao,
                                            bool skip_ninja_fragments) {
  if (include_arena && !_validate_arena_settings()) {
    print("错误：高阶模式配置验证失败，请先配置竞技场高阶模式后重试");
    return;
  }
  DailyCombinationOptions options;
  options.device_id = device_combo->currentText().toStdString();
  options.adb_path = adb_path_input->text().trimmed().toStdString();
  options.country = sa_country_combo->currentText().toStdString();
  options.force_sweep = force_sweep_checkbox->isChecked();
  options.include_arena = include_arena;
  options.include_yabiao = include_yabiao;
  options.skip_ninja_fragments = skip_ninja_fragments;
  // The arena stage runs hours later: it gets the choices made now, and the
  // validator judges those, not whatever the widgets show by then.
  const ArenaSelection selection = _arena_selection();
  if (include_arena)
    options.arena_settings = arena_stage_options(_get_arena_settings(), selection.operation_type);
  options.arena_validator = [window = QPointer<QObject>(this), selection] {
    return ask_on_thread_of(window, [&selection] { return validate_arena_selection(selection); });
  };
  // Passed on, never printed; an empty field is no password.
  const QString password = tow_password_input->text().trimmed();
  if (!password.isEmpty())
    options.tow_password = password.toStdString();
  daily_combination_script = services_.make_daily_combination(options, services_.runtime);
  start_worker(daily_combination_script);
}

}  // namespace quillet::ui
