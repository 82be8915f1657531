#include "update/update_endpoints.h"

#include <QUrl>

namespace quillet::update {

UpdateEndpoints update_endpoints(const RemoteLocations& locations,
                                 const std::string& storage_domain) {
  UpdateEndpoints endpoints;
  endpoints.manifest_url = locations.update_manifest_url();
  endpoints.hosts.main_host =
      QUrl(QString::fromStdString(locations.host)).host().toLower().toStdString();
  endpoints.hosts.storage_domain = storage_domain;
  endpoints.referer = locations.host + "/";
  return endpoints;
}

UpdateEndpoints built_in_update_endpoints() {
  return update_endpoints(remote_locations(), QUILLET_STORAGE_DOMAIN);
}

}  // namespace quillet::update
