#pragma once

#include <optional>
#include <string>

#include "update/package_address.h"
#include "update/update_info.h"

namespace quillet::update {

// The verdict on one manifest: an update, no update, or the reason it failed.
struct ManifestVerdict {
  std::optional<UpdateInfo> update;  // set when a newer valid version is offered
  std::string error;                 // set when the manifest fails
  bool failed() const { return !error.empty(); }
};

// Reads the manifest's bytes (UTF-8, a byte-order mark allowed) and checks
// every rule against the running version and the allowed package hosts.
ManifestVerdict read_manifest(const std::string& body, const std::string& current_version,
                              const PackageHosts& hosts);

}  // namespace quillet::update
