#include "update/update_downloader.h"

#include <exception>

namespace quillet::update {

UpdateDownloader::UpdateDownloader(UpdateInfo info, std::filesystem::path target_path,
                                   DownloadSettings settings, QObject* parent)
    : QThread(parent),
      info_(std::move(info)),
      target_(std::move(target_path)),
      settings_(std::move(settings)) {}

UpdateDownloader::~UpdateDownloader() {
  // Only reached once the thread has ended (the owner lets running workers
  // delete themselves when they finish).
  cancel_ = true;
  wait();
}

void UpdateDownloader::run() {
  // Nothing the download throws may leave run(): an exception escaping a
  // thread ends the whole program, so it is reported as a failed download.
  bool ok = false;
  QString message;  // the package's path, or why there is none
  try {
    DownloadEvents events;
    events.progress = [this](int percent) {
      if (!cancel_.load())
        emit progress(percent);
    };
    events.detail = [this](std::int64_t received, std::int64_t total) {
      if (!cancel_.load())
        emit detail(received, total);
    };
    events.stage = settings_.stage_hook;
    const DownloadOutcome outcome = download_package(info_, target_, settings_, events, cancel_);
    message = QString::fromStdString(outcome.ok ? target_.u8string() : outcome.error);
    ok = outcome.ok;
  } catch (const std::exception& failure) {
    message = "下载出错：" + QString::fromStdString(failure.what());
  } catch (...) {
    message = "下载出错：未知错误";
  }
  // The flag is read again here: a cancel during the join or the final hash
  // must not be reported as a finished package.
  if (cancel_.load())
    return;
  if (ok)
    emit finished_ok(message);
  else
    emit failed(message);
}

}  // namespace quillet::update
