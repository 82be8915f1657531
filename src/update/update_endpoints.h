#pragma once

#include <string>

#include "config/remote_locations.h"
#include "update/package_address.h"

namespace quillet::update {

// The update's addresses, derived from the maker's repository: the manifest,
// the hosts packages may come from, and the service's home address that the
// download sends as its referrer.
struct UpdateEndpoints {
  std::string manifest_url;
  PackageHosts hosts;
  std::string referer;
};

// `storage_domain` is the code-hosting service's file-storage domain.
UpdateEndpoints update_endpoints(const RemoteLocations& locations,
                                 const std::string& storage_domain);

// The built-in repository's, with the storage domain named at build time
// (QUILLET_STORAGE_DOMAIN).
UpdateEndpoints built_in_update_endpoints();

}  // namespace quillet::update
