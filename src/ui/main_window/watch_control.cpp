// The window's side of the watchdog: its runs go under it when the settings
// say so, and "导出问题报告" writes the bug report. The core does the work.
#include "image_recognition/user_template_run.h"
#include "platform/print_sink.h"
#include "ui/main_window/main_window.h"
#include "watchdog/bug_report.h"
#include "watchdog/watched_script.h"

#include <QComboBox>
#include <QLineEdit>

namespace quillet::ui {

std::shared_ptr<Script> MainWindow::_launched_script(const ScriptKind& kind,
                                                     const ScriptOptions& options) {
  const std::string device = device_combo->currentText().toStdString();
  const std::string adb = adb_path_input->text().trimmed().toStdString();
  const KindScriptMaker make = [make_script = services_.make_script, kind, device, adb](
                                   const ScriptOptions& o, const Runtime& runtime) {
    return make_script(kind, device, adb, o, runtime);
  };
  const Runtime runtime = _run_runtime();
  if (!services_.watch_runs || !settings_.watchdog)
    return make(options, runtime);
  WatchdogSettings watch;
  watch.adb_path = adb;
  if (!device.empty())
    watch.device_id = device;
  watch.game = {settings_.game_package, settings_.game_activity};
  if (!services_.errors_dir.empty())
    watch.evidence_root = services_.errors_dir;
  return make_watched_script(kind, options, runtime, watch, make);
}

// Each run looks templates up in the user's folder first, and says once per
// directory how many of its templates are the user's.
Runtime MainWindow::_run_runtime() const {
  Runtime runtime = services_.runtime;
  if (!services_.templates.user.empty())
    runtime.user_templates = std::make_shared<UserTemplateRun>(services_.templates);
  return runtime;
}

void MainWindow::export_bug_report() {
  const QString path = services_.choose_report_path(this);
  if (path.isEmpty())
    return;
  std::vector<std::string> secrets;
  if (!settings_.tow_password.empty())
    secrets.push_back(settings_.tow_password);
  const BugReportExport done = quillet::export_bug_report(
      path.toStdString(), services_.application_dir, adb_path_input->text().trimmed().toStdString(),
      device_combo->currentText().toStdString(), services_.runtime, std::move(secrets));
  print(done.line);
}

}  // namespace quillet::ui
