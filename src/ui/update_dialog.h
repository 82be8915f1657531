#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <filesystem>

#include "update/package_download.h"
#include "update/update_downloader.h"
#include "update/update_info.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace quillet::ui {

// "发现新版本": the offered version and its notes; "立即更新" downloads and
// verifies the package on a worker, then hands its path on.
class UpdateDialog : public QDialog {
  Q_OBJECT

 public:
  // Packages go under `update_root`.
  UpdateDialog(const update::UpdateInfo& info, QWidget* parent, std::filesystem::path update_root,
               update::DownloadSettings settings);
  ~UpdateDialog() override;

  // "12.3 MB", "512 KB", or "未知" for 0 or less.
  static QString size_text(std::int64_t bytes);
  // Bytes in MiB with one decimal, ties to even.
  static QString mebibytes(std::int64_t bytes);

  void start_download();
  update::UpdateDownloader* worker() const { return worker_; }
  void reject() override;

  QLabel* title_label = nullptr;
  QLabel* meta_label = nullptr;
  QPlainTextEdit* notes_view = nullptr;
  QLabel* status_label = nullptr;
  QProgressBar* progress_bar = nullptr;
  QPushButton* later_button = nullptr;
  QPushButton* primary_button = nullptr;

 signals:
  void package_ready(const QString& path);

 private:
  void on_progress(int percent);
  void on_detail(qint64 received, qint64 total);
  void on_finished(const QString& path);
  void on_failed(const QString& message);
  // Stops listening to the worker; one still running deletes itself when
  // its thread ends.
  void let_go_of_worker(bool cancel);

  update::UpdateInfo info_;
  std::filesystem::path update_root_;
  update::DownloadSettings settings_;
  update::UpdateDownloader* worker_ = nullptr;
};

}  // namespace quillet::ui
