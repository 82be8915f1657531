#include "update/update_downloader.h"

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
  // The flag is read again here: a cancel during the join or the final hash
  // must not be reported as a finished package.
  if (cancel_.load())
    return;
  if (outcome.ok)
    emit finished_ok(QString::fromStdString(target_.u8string()));
  else
    emit failed(QString::fromStdString(outcome.error));
}

}  // namespace quillet::update
