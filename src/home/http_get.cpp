#include "home/http_get.h"

#include <QUrl>
#include <QUrlQuery>

namespace quillet::home {

std::string HttpResponse::failure() const {
  if (!error.empty())
    return error;
  return "HTTP " + std::to_string(status);
}

std::string with_query(const std::string& base,
                       const std::vector<std::pair<std::string, std::string>>& query) {
  QUrl url(QString::fromStdString(base));
  QUrlQuery items(url);
  for (const auto& [key, value] : query) {
    items.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(key))),
                       QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(value))));
  }
  url.setQuery(items);
  return url.toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace quillet::home

namespace quillet::home {

HttpResponse guarded_get(const HttpGet& get, const HttpRequest& request) {
  try {
    return get(request);
  } catch (const std::exception& error) {
    return {0, {}, error.what()};
  } catch (...) {
    return {0, {}, "请求失败"};
  }
}

}  // namespace quillet::home
