#include "home/activity_guides.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "home/home_text.h"
#include "utils/bounded_json.h"
#include "utils/text.h"

namespace quillet::home {

namespace {

std::string folder_raw_address(const RemoteLocations& repository, const std::string& path) {
  return repository.raw_base() + path;
}

GuideList fetch_api(const HttpGet& get, const RemoteLocations& repository) {
  const HttpResponse response =
      get({repository.activity_guide_api(), {{"User-Agent", kGuideApiUserAgent}}, 10});
  if (!response.ok())
    throw std::runtime_error(response.failure());
  return parse_contents_api(response.body, repository);
}

GuideList fetch_page(const HttpGet& get, const RemoteLocations& repository) {
  const HttpResponse response =
      get({repository.activity_guide_tree_url(), {{"User-Agent", kBrowserUserAgent}}, 15});
  if (!response.ok())
    throw std::runtime_error(response.failure());
  return parse_folder_page(response.body, repository);
}

}  // namespace

bool is_image_name(const std::string& name) {
  const QString lower = QString::fromStdString(name).toLower();
  for (const char* extension : {".png", ".jpg", ".jpeg", ".webp", ".bmp", ".gif"}) {
    if (lower.endsWith(QLatin1String(extension)))
      return true;
  }
  return false;
}

std::string percent_encode_path(const std::string& path) {
  return QByteArray::fromStdString(path).toPercentEncoding("/~").toStdString();
}

GuideList parse_contents_api(const std::string& body, const RemoteLocations& repository) {
  nlohmann::json entries;
  try {
    entries = parse_bounded_json(body);
  } catch (const nlohmann::json::exception& error) {
    throw std::runtime_error(error.what());
  }
  GuideList guides;
  if (!entries.is_array())
    return guides;
  for (const auto& entry : entries) {
    if (!entry.is_object() || json_text_at(entry, "type") != "file")
      continue;
    const std::string name = json_text_at(entry, "name");
    if (!is_image_name(name))
      continue;
    // Only https reaches the image loader: any other address (a file path, a
    // network share) would be opened as a local file.
    std::string url = trim(json_text_at(entry, "download_url"));
    const std::string path = json_text_at(entry, "path");
    if (!is_https(url))
      url =
          path.empty() ? std::string() : folder_raw_address(repository, percent_encode_path(path));
    if (!is_https(url))
      continue;
    const auto size = entry.find("size");
    const std::int64_t bytes =
        size != entry.end() && size->is_number_integer() ? size->get<std::int64_t>() : 0;
    guides.push_back({name, url, std::max<std::int64_t>(bytes, 0), true});
  }
  return guides;
}

GuideList parse_folder_page(const std::string& page, const RemoteLocations& repository) {
  const std::string prefix = "/" + repository.owner + "/" + repository.repo + "/blob/" +
                             repository.branch + "/" + kActivityGuideDir + "/";
  GuideList guides;
  std::set<std::string> seen;
  for (size_t at = page.find("href=\""); at != std::string::npos; at = page.find("href=\"", at)) {
    at += 6;
    const size_t close = page.find('"', at);
    if (close == std::string::npos)
      break;
    const std::string value = page.substr(at, close - at);
    at = close + 1;
    const size_t found = value.find(prefix);
    if (found == std::string::npos)
      continue;
    std::string encoded = value.substr(found + prefix.size());
    encoded = encoded.substr(0, encoded.find('?'));
    encoded = encoded.substr(0, encoded.find('#'));
    if (encoded.empty() || !seen.insert(encoded).second)
      continue;
    const std::string name =
        QString::fromUtf8(QByteArray::fromPercentEncoding(QByteArray::fromStdString(encoded)))
            .toStdString();
    if (!is_image_name(name))
      continue;
    guides.push_back(
        {name, folder_raw_address(repository, std::string(kActivityGuideDir) + "/" + encoded), 0,
         true});
  }
  return guides;
}

void sort_guides(GuideList& guides) {
  std::stable_sort(guides.begin(), guides.end(), [](const GuideItem& a, const GuideItem& b) {
    return QString::fromStdString(a.name).toCaseFolded() >
           QString::fromStdString(b.name).toCaseFolded();
  });
}

GuideList fetch_guide_list(const HttpGet& get, const RemoteLocations& repository) {
  std::string api_error;
  try {
    GuideList guides = fetch_api(get, repository);
    if (!guides.empty())
      return guides;
  } catch (const std::exception& error) {
    api_error = error.what();
  }
  try {
    return fetch_page(get, repository);
  } catch (const std::exception& error) {
    if (!api_error.empty())
      throw std::runtime_error("API: " + api_error + "; 页面: " + error.what());
    throw;
  }
}

}  // namespace quillet::home
