// The dreamland explorer's launcher: no settings of its own, a line before
// and after it starts.
#include <QComboBox>
#include <QLineEdit>

#include "platform/print_sink.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/script_worker.h"

namespace quillet::ui {

void MainWindow::dreamland_explorer() {
  print("开始幻境探险");
  dreamland_script =
      services_.make_dreamland(device_combo->currentText().toStdString(),
                               adb_path_input->text().trimmed().toStdString(), services_.runtime);
  start_worker(dreamland_script);
  print("幻境探险脚本已启动");
}

}  // namespace quillet::ui
