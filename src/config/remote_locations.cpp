#include "config/remote_locations.h"

namespace quillet {

std::string RemoteLocations::repo_url() const {
  return host + "/" + owner + "/" + repo;
}

std::string RemoteLocations::raw_base() const {
  return repo_url() + "/raw/" + branch + "/";
}

std::string RemoteLocations::update_manifest_url() const {
  return raw_base() + "assets/configs/update.json";
}

std::string RemoteLocations::activity_guide_api() const {
  return host + "/api/v5/repos/" + owner + "/" + repo + "/contents/" + kActivityGuideDir +
         "?ref=" + branch;
}

std::string RemoteLocations::activity_guide_tree_url() const {
  return repo_url() + "/tree/" + branch + "/" + kActivityGuideDir;
}

const RemoteLocations& remote_locations() {
  static const RemoteLocations built_in{QUILLET_REPO_HOST, QUILLET_REPO_OWNER, QUILLET_REPO_NAME};
  return built_in;
}

}  // namespace quillet
