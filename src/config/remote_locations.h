#pragma once

#include <string>

namespace quillet {

// Where content that changes without a release is read from: the maker's
// repository on a code-hosting service, and the home page's refresh periods.
struct RemoteLocations {
  std::string host;  // "https://..." without a closing slash
  std::string owner;
  std::string repo;
  std::string branch = "master";

  std::string repo_url() const;
  std::string raw_base() const;  // ends with "/"
  std::string update_manifest_url() const;
  std::string activity_guide_api() const;
  std::string activity_guide_tree_url() const;
};

inline constexpr const char* kActivityGuideDir = "assets/home/activity_guides";
inline constexpr int kActivityGuideRefreshMs = 600000;
inline constexpr int kGameNewsRefreshMs = 300000;

// The repository named at build time (QUILLET_REPO_HOST, _OWNER, _NAME).
const RemoteLocations& remote_locations();

}  // namespace quillet
