#include "update/manifest.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "update/version.h"
#include "utils/bounded_json.h"
#include "utils/text.h"

namespace quillet::update {

namespace {

using Json = nlohmann::json;

// The manifest's own words for what is wrong with it.
struct ManifestError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string trimmed(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r\n\f\v");
  if (begin == std::string::npos)
    return {};
  const auto end = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(begin, end - begin + 1);
}

// A field as text: strings as they are, absent or null as empty text, any
// other value in its JSON form.
std::string text_field(const Json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || found->is_null())
    return {};
  return found->is_string() ? found->get<std::string>() : found->dump();
}

bool is_digest(const std::string& text) {
  return text.size() == 64 &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// A size in bytes: a whole number or the text of one; absent, null, 0 and
// empty text mean unknown (0). Negative, fractional and other values fail.
std::int64_t size_field(const Json& object) {
  const auto found = object.find("size");
  if (found == object.end() || found->is_null())
    return 0;
  const Json& value = *found;
  if (value.is_number_unsigned() &&
      value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX))
    return static_cast<std::int64_t>(value.get<std::uint64_t>());
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
    return value.get<std::int64_t>();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (number >= 0 && number < 9.2e18 && std::floor(number) == number)
      return static_cast<std::int64_t>(number);
  }
  if (value.is_string()) {
    const std::string text = trimmed(value.get<std::string>());
    if (text.empty())
      return 0;
    if (text.size() <= 18 &&
        std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
      return std::stoll(text);
  }
  throw ManifestError("更新包大小不是有效的非负整数：" + value.dump());
}

std::vector<PackagePart> listed_parts(const Json& list, const PackageHosts& hosts) {
  std::vector<PackagePart> parts;
  int n = 0;
  for (const Json& element : list) {
    const std::string number = std::to_string(++n);
    if (!element.is_object())
      throw ManifestError("更新分卷 " + number + " 格式不正确");
    PackagePart part;
    part.url = trimmed(text_field(element, "url"));
    if (part.url.empty() || !is_allowed_package_url(part.url, hosts))
      throw ManifestError("更新分卷 " + number + " 地址无效");
    part.sha256 = ascii_lower(trimmed(text_field(element, "sha256")));
    if (!is_digest(part.sha256))
      throw ManifestError("更新分卷 " + number + " 缺少 SHA256");
    part.size = size_field(element);
    parts.push_back(part);
  }
  return parts;
}

UpdateInfo offered_update(const Json& manifest, const std::string& version,
                          const std::string& current_version, const PackageHosts& hosts) {
  UpdateInfo info;
  info.version = version;
  info.current_version = normalize_version(current_version);
  info.notes = trimmed(text_field(manifest, "notes"));
  info.published_at = trimmed(text_field(manifest, "published_at"));
  info.min_version = normalize_version(text_field(manifest, "min_version"));
  info.package_url = trimmed(text_field(manifest, "package_url"));
  info.sha256 = ascii_lower(trimmed(text_field(manifest, "sha256")));
  const auto listed = manifest.find("package_parts");
  if (listed != manifest.end() && listed->is_array() && !listed->empty()) {
    info.package_parts = listed_parts(*listed, hosts);
  } else {
    if (info.package_url.empty() || !is_allowed_package_url(info.package_url, hosts))
      throw ManifestError("更新包地址无效或不是 Gitee HTTPS 地址");
    info.package_parts = {PackagePart{info.package_url, info.sha256, 0}};
  }
  if (!is_digest(info.sha256))
    throw ManifestError("更新清单缺少完整的 SHA256");
  info.size = size_field(manifest);
  if (listed == manifest.end() || !listed->is_array() || listed->empty())
    info.package_parts[0].size = info.size;
  // The download adds the sizes up; a sum past what a size holds is no size.
  std::int64_t total = 0;
  for (const PackagePart& part : info.package_parts) {
    if (part.size > INT64_MAX - total)
      throw ManifestError("更新包大小超出范围");
    total += part.size;
  }
  return info;
}

}  // namespace

ManifestVerdict read_manifest(const std::string& body, const std::string& current_version,
                              const PackageHosts& hosts) {
  ManifestVerdict verdict;
  try {
    const bool bom = body.rfind("\xEF\xBB\xBF", 0) == 0;
    const Json manifest = parse_bounded_json(std::string_view(body).substr(bom ? 3 : 0));
    if (!manifest.is_object())
      throw ManifestError("更新清单格式不正确");
    const std::string version = normalize_version(text_field(manifest, "version"));
    if (version.empty())
      throw ManifestError("更新清单缺少版本号");
    if (!is_newer(version, current_version))
      return verdict;
    verdict.update = offered_update(manifest, version, current_version, hosts);
  } catch (const std::exception& error) {
    verdict.update.reset();
    verdict.error = error.what();
  }
  return verdict;
}

}  // namespace quillet::update
