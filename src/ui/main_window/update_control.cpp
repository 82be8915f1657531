// The update check behind the title bar's button, its results, the dot, the
// update dialog and the hand-over to the updater.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>

#include "platform/detached_start.h"
#include "platform/print_sink.h"
#include "platform/program_names.h"
#include "platform/system_paths.h"
#include "ui/main_window/main_window.h"
#include "ui/update_dialog.h"
#include "update/interrupted_update.h"
#include "update/update_endpoints.h"
#include "update/update_paths.h"

namespace quillet::ui {

namespace {

QString updater_name() {
  return QString::fromUtf8(updater_file_name());
}

QString start_detached(const QString& program, const QStringList& arguments,
                       const QString& working_directory) {
  std::vector<std::string> argv = {program.toStdString()};
  for (const QString& argument : arguments)
    argv.push_back(argument.toStdString());
  return QString::fromStdString(start_detached_process(argv, working_directory.toStdString()));
}

// A copy of the updater in a fresh temporary folder, with its file times;
// the folder stays behind.
QString copy_updater(const QString& source, QString* copy) {
  QTemporaryDir folder(QDir::temp().filePath("qlt-updater-XXXXXX"));
  if (!folder.isValid())
    return folder.errorString();
  folder.setAutoRemove(false);
  *copy = folder.filePath(updater_name());
  QFile original(source);
  if (!original.copy(*copy))
    return original.errorString();
  const QFileInfo times(source);
  QFile copied(*copy);
  if (copied.open(QIODevice::ReadWrite)) {
    copied.setFileTime(times.lastModified(), QFileDevice::FileModificationTime);
    copied.setFileTime(times.lastRead(), QFileDevice::FileAccessTime);
  }
  return {};
}

// The updater beside the executable or under "_internal"; during an update
// that did not end, possibly moved aside or not yet in place in the work folder.
QString find_updater(const QString& install_dir, bool interrupted) {
  QStringList places = {"", "_internal/"};
  if (interrupted)
    places << ".qlt-update/old/"
           << ".qlt-update/new/";
  for (const QString& place : places) {
    const QString candidate = QDir(install_dir).filePath(place + updater_name());
    if (QFileInfo(candidate).isFile())
      return candidate;
  }
  return {};
}

}  // namespace

void fill_update_services(WindowServices& services) {
  const update::UpdateEndpoints endpoints = update::built_in_update_endpoints();
  services.update_check.manifest_url = endpoints.manifest_url;
  services.update_check.hosts = endpoints.hosts;
  services.update_download.referer = endpoints.referer;
  services.update_download.log_path = update::download_log_path();
  services.update_root = update::update_root().u8string();
  services.executable_path = [] { return executable_path(); };
  services.start_detached = start_detached;
  services.quit_application = [] { QCoreApplication::quit(); };
  services.show_message = [](QWidget* parent, bool warning, bool themed, const QString& title,
                             const QString& text) {
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information, title, text,
                    QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);  // the text may carry a server's words
    if (auto* window = qobject_cast<MainWindow*>(parent); window && themed)
      window->_style_msg_box(&box);
    box.exec();
  };
}

void MainWindow::init_update_check() {
  update_service =
      new update::UpdateService(current_version().toStdString(), this, services_.update_check);
  connect(update_service, &update::UpdateService::update_available, this,
          &MainWindow::_on_update_available);
  connect(update_service, &update::UpdateService::no_update, this, &MainWindow::_on_no_update);
  connect(update_service, &update::UpdateService::check_failed, this,
          &MainWindow::_on_update_check_failed);
  connect(update_button, &QPushButton::clicked, this, &MainWindow::check_for_updates);
  // After the constructor, so that quitting takes effect.
  QTimer::singleShot(0, this, [this] { _hand_over_interrupted_update(); });
  if (qEnvironmentVariableIsEmpty("QLT_SKIP_UPDATE_CHECK"))
    QTimer::singleShot(services_.update_check_delay_ms, this,
                       [this] { update_service->check(false); });
}

void MainWindow::check_for_updates() {
  if (pending_update) {
    _show_update_dialog();
    return;
  }
  _update_check_manual = true;
  if (update_service->is_running())
    return;
  update_button->setEnabled(false);
  print("正在检查更新...");
  update_service->check(true);
}

void MainWindow::_on_update_available(const update::UpdateInfo& info) {
  pending_update = info;
  const QString version = QString::fromStdString(info.version);
  update_button->setEnabled(true);
  update_button->setToolTip("发现新版本 " + version + "，点击查看");
  _set_update_dot(true);
  print(("发现新版本 " + version).toStdString());
  if (_update_check_manual)
    _show_update_dialog();
}

void MainWindow::_on_no_update(bool manual) {
  pending_update.reset();
  _set_update_dot(false);
  update_button->setEnabled(true);
  update_button->setToolTip("检查更新");
  if (manual)
    services_.show_message(this, false, true, "检查更新",
                           QString("当前已是最新版本：") + current_version());
}

void MainWindow::_on_update_check_failed(const QString& message, bool manual) {
  update_button->setEnabled(true);
  update_button->setToolTip("检查更新");
  print(("检查更新失败：" + message).toStdString());
  if (manual)
    services_.show_message(this, true, true, "检查更新", "检查更新失败：" + message);
}

void MainWindow::_set_update_dot(bool visible) {
  if (!visible) {
    update_dot->hide();
    return;
  }
  update_dot->adjustSize();
  _position_update_dot();
  update_dot->show();
  update_dot->raise();
}

void MainWindow::_position_update_dot() {
  update_dot->move(std::max(0, update_button->width() - update_dot->width() - 2), 1);
}

void MainWindow::_show_update_dialog() {
  if (!pending_update)
    return;
  UpdateDialog dialog(*pending_update, this, std::filesystem::u8path(services_.update_root),
                      services_.update_download);
  connect(&dialog, &UpdateDialog::package_ready, this, &MainWindow::_apply_update);
  dialog.exec();
}

void MainWindow::_apply_update(const QString& package_path) {
  const auto warn = [this](const QString& text) {
    services_.show_message(this, true, false, "更新失败", text);
  };
  const QFileInfo executable(QString::fromStdString(services_.executable_path()));
  const QString install_dir = QFileInfo(executable.canonicalFilePath()).absolutePath();
  // An installed package carries its assets beside the executable; a
  // development build reads them from the source tree.
  if (!executable.exists() || !QFileInfo(QDir(install_dir).filePath("assets")).isDir()) {
    warn("开发模式下无法执行自更新。");
    return;
  }
  const QString updater = find_updater(install_dir, false);
  if (updater.isEmpty()) {
    warn("更新器 QLTUpdater.exe 缺失，请重新下载完整包。");
    return;
  }
  QString copy;
  QString error = copy_updater(updater, &copy);
  if (error.isEmpty()) {
    QStringList arguments = {
        "--pid",
        QString::number(QCoreApplication::applicationPid()),
        "--install-dir",
        QDir::toNativeSeparators(install_dir),
        "--package",
        QDir::toNativeSeparators(package_path),
        "--exe",
        executable.fileName(),
        "--version",
        pending_update ? QString::fromStdString(pending_update->version) : QString()};
    // The digest the download was checked against: the updater checks the
    // package again, on the handle it unpacks from.
    if (pending_update && !pending_update->sha256.empty())
      arguments << "--sha256" << QString::fromStdString(pending_update->sha256);
    error = services_.start_detached(copy, arguments, QFileInfo(copy).absolutePath());
  }
  if (!error.isEmpty()) {
    warn("无法启动更新器：" + error);
    return;
  }
  skip_close_confirm = true;
  close();
  services_.quit_application();
}

bool MainWindow::_hand_over_interrupted_update() {
  const QFileInfo executable(QString::fromStdString(services_.executable_path()));
  const QString install_dir = QFileInfo(executable.canonicalFilePath()).absolutePath();
  const std::optional<update::InterruptedUpdate> interrupted =
      update::find_interrupted_update(std::filesystem::u8path(install_dir.toStdString()));
  // A committed update is whole: the updater may still be tidying up after
  // starting this very program.
  if (!interrupted || interrupted->committed)
    return false;
  const std::string backup = "旧版本的备份位于 " + interrupted->backup;
  print("检测到上次未完成的更新，交给更新器完成或撤销；" + backup);
  const QString updater = find_updater(install_dir, true);
  QString error = "更新器 QLTUpdater.exe 缺失";
  QString copy;
  if (!updater.isEmpty())
    error = copy_updater(updater, &copy);
  if (error.isEmpty()) {
    const QStringList arguments = {"--recover",
                                   "--pid",
                                   QString::number(QCoreApplication::applicationPid()),
                                   "--install-dir",
                                   QDir::toNativeSeparators(install_dir),
                                   "--exe",
                                   executable.fileName()};
    error = services_.start_detached(copy, arguments, QFileInfo(copy).absolutePath());
  }
  if (!error.isEmpty()) {
    print(("无法启动更新器：" + error).toStdString() + "；" + backup);
    return false;
  }
  skip_close_confirm = true;
  close();
  services_.quit_application();
  return true;
}

}  // namespace quillet::ui
