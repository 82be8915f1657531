// The talisman wishes' launcher: device, path and the secondary password.
#include <QComboBox>
#include <QLineEdit>

#include "ui/main_window/main_window.h"
#include "ui/main_window/script_worker.h"

namespace quillet::ui {

void MainWindow::run_ninja_talisman_task() {
  // Passed on, never printed; an empty field is no password.
  const QString password = tow_password_input->text().trimmed();
  ninja_talisman_script = services_.make_ninja_talisman(
      device_combo->currentText().toStdString(), adb_path_input->text().trimmed().toStdString(),
      password.isEmpty() ? std::nullopt : std::optional<std::string>(password.toStdString()),
      services_.runtime);
  start_worker(ninja_talisman_script);
}

}  // namespace quillet::ui
