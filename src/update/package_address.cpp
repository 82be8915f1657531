#include "update/package_address.h"

#include <QUrl>

namespace quillet::update {

namespace {

bool is_subdomain(const QString& host, const QString& domain) {
  return !domain.isEmpty() && host.size() > domain.size() + 1 && host.endsWith("." + domain);
}

}  // namespace

bool is_allowed_package_url(const std::string& url, const PackageHosts& hosts) {
  const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
  if (!parsed.isValid() || parsed.scheme() != "https" || !parsed.userInfo().isEmpty())
    return false;
  const QString host = parsed.host().toLower();
  const QString main = QString::fromStdString(hosts.main_host).toLower();
  const QString storage = QString::fromStdString(hosts.storage_domain).toLower();
  if (host.isEmpty())
    return false;
  return (!main.isEmpty() && host == main) || is_subdomain(host, main) ||
         is_subdomain(host, storage);
}

}  // namespace quillet::update
