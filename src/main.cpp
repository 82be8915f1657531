// Quillet: the window.
#include <QIcon>
#include <QPointer>
#include <memory>

#include "platform/taskbar_identity.h"
#include "ui/guarded_application.h"
#include "ui/main_window/main_window.h"
#include "ui/startup_splash.h"
#include "utils/crash_log.h"
#include "utils/resource_path.h"
#include "utils/startup_trace.h"

int main(int argc, char** argv) {
  using namespace quillet;
  install_crash_handler();
  _dbg("main start");
  set_taskbar_identity("QLT.Quillet.v4.0-beta.261023");
  ui::GuardedApplication app(argc, argv);
  _dbg("QApplication ready");
  const std::string icon_path = get_resource_path("icon.ico");
  app.setWindowIcon(QIcon(QString::fromStdString(icon_path)));
  _dbg("icon set: " + icon_path);
  auto window = std::make_unique<ui::MainWindow>();
  _dbg("MainWindow constructed");
  // Which release started: after an update, the first sign that the new one runs.
  _dbg("version " + ui::MainWindow::current_version().toStdString());
  QPointer<ui::StartupSplash> splash = ui::show_startup(app, *window);
  _dbg(splash ? "show_startup -> splash" : "show_startup -> none");
  const int code = app.exec();
  _dbg("exec_ returned " + std::to_string(code));
  delete splash.data();  // still there only when the loop ended before it finished
  window.reset();
  return code;
}
