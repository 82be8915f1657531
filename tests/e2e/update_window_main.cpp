// The window as the update end-to-end test runs it in a process of its own:
//   quillet-update-window MANIFEST_URL CA_PEM INSTALL_EXE UPDATE_ROOT WORK_DIR
// It presses "检查更新", then "立即更新" in the dialog, and hands over to the
// real updater found beside INSTALL_EXE, which waits for this process.
// What it starts runs offline and writes its start-up trace. With
// QUILLET_SWAP_PACKAGE set, that file replaces the downloaded package just
// before the hand-over: a package changed after its download.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <iostream>

#include "platform/detached_start.h"
#include "support/fake_runner.h"
#include "ui/main_window/main_window.h"
#include "ui/update_dialog.h"
#include "update/update_paths.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: quillet-update-window MANIFEST CA EXE UPDATE_ROOT WORK_DIR\n";
    return 2;
  }
  qputenv("QLT_SKIP_UPDATE_CHECK", "1");
  qunsetenv("QLT_OFFLINE");
  QApplication app(argc, argv);
  // Qt's own reading of the command line: on Windows argv is in the ANSI
  // code page, where a folder with a Chinese name turns into question marks.
  const QStringList given = QCoreApplication::arguments();
  const auto arg = [&given](int i) { return given.value(i).toStdString(); };
  QFile ca(given.value(2));
  if (!ca.open(QIODevice::ReadOnly))
    return 3;
  const QList<QSslCertificate> authority = QSslCertificate::fromData(ca.readAll());

  using namespace quillet;
  auto runner = std::make_shared<testing::FakeRunner>();
  runner->fallback = testing::FakeRunner::exited(0, "List of devices attached\n\n");
  ui::WindowServices services;
  services.runtime.runner = runner;
  const std::string work = arg(5);
  services.config_path = work + "/config.json";
  services.secrets = make_secret_store_in(work);
  services.available_area = [] { return QRect(0, 0, 1920, 1040); };
  services.update_check.manifest_url = arg(1);
  services.update_check.hosts = {"localhost", ""};
  services.update_check.http.extra_ca_certificates = authority;
  services.update_download.http.extra_ca_certificates = authority;
  services.update_download.referer = "https://code.quillet.example/";
  services.update_download.log_path = update::download_log_path();
  services.update_root = arg(4);
  const std::string exe = arg(3);
  services.executable_path = [exe] { return exe; };
  services.start_detached = [](const QString& program, const QStringList& arguments,
                               const QString& working_directory) {
    std::vector<std::string> command = {program.toStdString()};
    for (const QString& argument : arguments)
      command.push_back(argument.toStdString());
    const QByteArray swap = qgetenv("QUILLET_SWAP_PACKAGE");
    const int package = arguments.indexOf("--package");
    if (!swap.isEmpty() && package >= 0 && package + 1 < arguments.size()) {
      QFile::remove(arguments[package + 1]);
      if (!QFile::copy(QString::fromLocal8Bit(swap), arguments[package + 1]))
        return QString("cannot swap the package");
    }
    qputenv("QLT_OFFLINE", "1");
    qputenv("QLT_HOME_OFFLINE", "1");
    qputenv("QLT_STARTUP_DEBUG", "1");
    return QString::fromStdString(start_detached_process(command, working_directory.toStdString()));
  };
  services.show_message = [](QWidget*, bool, bool, const QString& title, const QString& text) {
    std::cerr << "message: " << title.toStdString() << ": " << text.toStdString() << "\n";
    QCoreApplication::exit(4);
  };

  ui::MainWindow window(services);
  window.show();
  QTimer poll;
  // Presses 立即更新 once; a download that fails ends the process with its line.
  bool pressed = false;
  QObject::connect(&poll, &QTimer::timeout, [&pressed] {
    auto* dialog = qobject_cast<ui::UpdateDialog*>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    if (!pressed) {
      pressed = true;
      dialog->primary_button->click();
    } else if (dialog->status_label->text().startsWith("更新失败：")) {
      std::cerr << "dialog: " << dialog->status_label->text().toStdString() << "\n";
      QCoreApplication::exit(4);
    }
  });
  poll.start(20);
  QTimer::singleShot(0, &window, &ui::MainWindow::check_for_updates);
  QTimer::singleShot(60000, [] { QCoreApplication::exit(5); });
  return app.exec();
}
