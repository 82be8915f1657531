#pragma once

#include <QString>
#include <QThread>
#include <atomic>
#include <filesystem>

#include "update/package_download.h"
#include "update/update_info.h"

namespace quillet::update {

// The package download on a Qt thread of its own. Its signals are queued to
// whoever listens on another thread. A cancelled download reports nothing,
// even when the cancel came during the last check; anything the download
// throws is reported through failed().
class UpdateDownloader : public QThread {
  Q_OBJECT

 public:
  UpdateDownloader(UpdateInfo info, std::filesystem::path target_path, DownloadSettings settings,
                   QObject* parent = nullptr);
  ~UpdateDownloader() override;

  // Sets the cancel flag and returns at once.
  void cancel() { cancel_ = true; }
  bool cancelled() const { return cancel_.load(); }
  const std::filesystem::path& target_path() const { return target_; }

 signals:
  void progress(int percent);
  void detail(qint64 received, qint64 total);
  void finished_ok(const QString& path);
  void failed(const QString& message);

 protected:
  void run() override;

 private:
  UpdateInfo info_;
  std::filesystem::path target_;
  DownloadSettings settings_;
  std::atomic<bool> cancel_{false};
};

}  // namespace quillet::update
