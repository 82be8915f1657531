// The hot spring's launcher: the device, the path and the card's
// keep-the-ninjas choice; it logs nothing of its own.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "ui/main_window/main_window.h"
#include "ui/main_window/script_worker.h"

namespace quillet::ui {

void MainWindow::run_hot_spring_task() {
  hot_spring_script = services_.make_hot_spring(
      device_combo->currentText().toStdString(), adb_path_input->text().trimmed().toStdString(),
      hot_spring_skip_ninja_checkbox->isChecked(), services_.runtime);
  start_worker(hot_spring_script);
}

}  // namespace quillet::ui
