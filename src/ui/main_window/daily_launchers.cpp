// The daily chores' launchers: each builds its script through the window's
// services from the device, the path and its settings card, and starts it.
#include <QComboBox>
#include <QLineEdit>

#include "ui/main_window/main_window.h"
#include "ui/main_window/script_worker.h"

namespace quillet::ui {

void MainWindow::run_alliance_task() {
  alliance_script =
      services_.make_alliance(device_combo->currentText().toStdString(),
                              adb_path_input->text().trimmed().toStdString(), services_.runtime);
  start_worker(alliance_script);
}

void MainWindow::run_yabiao_task(int count) {
  // Passed on, never printed; an empty field is no password.
  const QString password = tow_password_input->text().trimmed();
  yabiao_script = services_.make_yabiao(
      device_combo->currentText().toStdString(), adb_path_input->text().trimmed().toStdString(),
      password.isEmpty() ? std::nullopt : std::optional<std::string>(password.toStdString()),
      count == 2, services_.runtime);
  start_worker(yabiao_script);
}

void MainWindow::run_sa_task() {
  sa_script = services_.make_sa(device_combo->currentText().toStdString(),
                                adb_path_input->text().trimmed().toStdString(),
                                sa_country_combo->currentText().toStdString(), services_.runtime);
  start_worker(sa_script);
}

}  // namespace quillet::ui
