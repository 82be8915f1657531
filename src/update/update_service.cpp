#include "update/update_service.h"

#include <QDateTime>
#include <QMetaObject>
#include <mutex>
#include <thread>

#include "update/manifest.h"
#include "update/version.h"

namespace quillet::update {

// What the check's thread and the service share: the running flag, and the
// service itself until it is destroyed (the thread may outlive it).
struct UpdateService::Shared {
  std::atomic<bool> running{false};
  std::mutex mutex;
  UpdateService* owner = nullptr;
};

namespace {

ManifestVerdict run_check(const UpdateCheckSettings& settings, const std::string& current) {
  net::HttpClient client(settings.http);
  net::HttpRequest request;
  request.url = settings.manifest_url;
  request.query = {{"t", std::to_string(QDateTime::currentSecsSinceEpoch())}};
  request.headers = {{"User-Agent", "Mozilla/5.0 QLT-Updater"}, {"Cache-Control", "no-cache"}};
  request.connect_timeout_ms = settings.timeout_ms;
  request.read_timeout_ms = settings.timeout_ms;
  // A manifest is small: a server that drips it out is given up on.
  request.total_timeout_ms = 4 * settings.timeout_ms;
  request.max_body_bytes = 1024 * 1024;
  const net::HttpResult result = client.get(request);
  if (!result.ok) {
    ManifestVerdict verdict;
    verdict.error = result.error;
    return verdict;
  }
  return read_manifest(result.body, current, settings.hosts);
}

}  // namespace

UpdateService::UpdateService(const std::string& current_version, QObject* parent,
                             UpdateCheckSettings settings)
    : QObject(parent),
      current_version_(normalize_version(current_version)),
      settings_(std::move(settings)),
      shared_(std::make_shared<Shared>()) {
  qRegisterMetaType<UpdateInfo>("quillet::update::UpdateInfo");
  shared_->owner = this;
}

UpdateService::~UpdateService() {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->owner = nullptr;
}

bool UpdateService::is_running() const {
  return shared_->running.load();
}

void UpdateService::check(bool manual) {
  if (shared_->running.exchange(true))
    return;
  std::thread([shared = shared_, settings = settings_, current = current_version_, manual] {
    ManifestVerdict verdict;
    try {
      verdict = run_check(settings, current);
    } catch (const std::exception& error) {
      verdict.error = error.what();
    }
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->running = false;
    UpdateService* owner = shared->owner;
    if (!owner)
      return;
    // Posted to the owner's thread; dropped if the owner goes first.
    QMetaObject::invokeMethod(
        owner,
        [owner, verdict, manual] {
          if (verdict.failed())
            emit owner->check_failed(QString::fromStdString(verdict.error), manual);
          else if (verdict.update)
            emit owner->update_available(*verdict.update);
          else
            emit owner->no_update(manual);
        },
        Qt::QueuedConnection);
  }).detach();
}

}  // namespace quillet::update
