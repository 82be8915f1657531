#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <string>

#include "net/http_client.h"
#include "update/package_address.h"
#include "update/update_info.h"

namespace quillet::update {

// Where and how the update check asks.
struct UpdateCheckSettings {
  std::string manifest_url;
  PackageHosts hosts;
  net::HttpClientOptions http;
  int timeout_ms = 12000;  // for connecting, and again for reading
};

// The update check on a background thread of its own; at most one at a time.
// Its three signals reach the owner's thread queued.
class UpdateService : public QObject {
  Q_OBJECT

 public:
  UpdateService(const std::string& current_version, QObject* parent, UpdateCheckSettings settings);
  ~UpdateService() override;

  // Starts a check unless one is running, in which case nothing happens.
  void check(bool manual = false);
  bool is_running() const;
  const std::string& current_version() const { return current_version_; }

 signals:
  void update_available(const quillet::update::UpdateInfo& info);
  void no_update(bool manual);
  void check_failed(const QString& message, bool manual);

 private:
  struct Shared;
  std::string current_version_;
  UpdateCheckSettings settings_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace quillet::update
