#pragma once

#include <QMetaType>
#include <cstdint>
#include <string>
#include <vector>

namespace quillet::update {

// One downloadable piece of the package, in joining order.
struct PackagePart {
  std::string url;
  std::string sha256;     // lower-case hexadecimal
  std::int64_t size = 0;  // bytes; 0 when unknown
};

// What a successful update check hands on to the download.
struct UpdateInfo {
  std::string version;          // normalized: no leading "v"
  std::string current_version;  // normalized
  std::string notes;
  std::string published_at;
  std::string package_url;
  std::vector<PackagePart> package_parts;  // at least one
  std::string sha256;                      // of the whole package, lower case
  std::int64_t size = 0;
  std::string min_version;
};

}  // namespace quillet::update

Q_DECLARE_METATYPE(quillet::update::UpdateInfo)
