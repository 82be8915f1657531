// The window as the update end-to-end test runs it in a process of its own:
//   quillet-update-window MANIFEST_URL CA_PEM INSTALL_EXE UPDATE_ROOT WORK_DIR
// It presses "检查更新", then "立即更新" in the dialog, and hands over to the
// real updater found beside INSTALL_EXE, which waits for this process.
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <iostream>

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
  QFile ca(QString::fromLocal8Bit(argv[2]));
  if (!ca.open(QIODevice::ReadOnly))
    return 3;
  const QList<QSslCertificate> authority = QSslCertificate::fromData(ca.readAll());

  using namespace quillet;
  auto runner = std::make_shared<testing::FakeRunner>();
  runner->fallback = testing::FakeRunner::exited(0, "List of devices attached\n\n");
  ui::WindowServices services;
  services.runtime.runner = runner;
  const std::string work = argv[5];
  services.config_path = work + "/config.json";
  services.secrets = std::make_shared<KeyFileSecretStore>(work + "/secret.key");
  services.available_area = [] { return QRect(0, 0, 1920, 1040); };
  services.update_check.manifest_url = argv[1];
  services.update_check.hosts = {"localhost", ""};
  services.update_check.http.extra_ca_certificates = authority;
  services.update_download.http.extra_ca_certificates = authority;
  services.update_download.referer = "https://code.quillet.example/";
  services.update_download.log_path = update::download_log_path();
  services.update_root = argv[4];
  const std::string exe = argv[3];
  services.executable_path = [exe] { return exe; };
  services.show_message = [](QWidget*, bool, bool, const QString& title, const QString& text) {
    std::cerr << "message: " << title.toStdString() << ": " << text.toStdString() << "\n";
    QCoreApplication::exit(4);
  };

  ui::MainWindow window(services);
  window.show();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&poll] {
    if (auto* dialog = qobject_cast<ui::UpdateDialog*>(QApplication::activeModalWidget())) {
      poll.stop();
      dialog->primary_button->click();
    }
  });
  poll.start(20);
  QTimer::singleShot(0, &window, &ui::MainWindow::check_for_updates);
  QTimer::singleShot(60000, [] { QCoreApplication::exit(5); });
  return app.exec();
}
