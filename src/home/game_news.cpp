#include "home/game_news.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "home/home_text.h"
#include "home/page_decoding.h"

namespace quillet::home {

namespace {

bool contains(const std::string& text, const char* word) {
  return text.find(word) != std::string::npos;
}

bool is_update(const NewsItem& item) {
  return contains(item.title, "更新公告");
}

bool is_server(const NewsItem& item) {
  if (is_update(item))
    return false;
  for (const char* word : {"合公告", "合服", "二合", "新服", "开服"}) {
    if (contains(item.title, word))
      return true;
  }
  return false;
}

}  // namespace

std::vector<NewsItem> parse_news(const std::string& page, const std::string& site_root) {
  static const QRegularExpression anchor(
      R"re(<a\s+href="([^"]+)"[^>]*>\s*<span\s+class="title">([\s\S]*?)</span>\s*)re"
      R"re(<span\s+class="date">([\s\S]*?)</span>)re",
      QRegularExpression::CaseInsensitiveOption);
  const QUrl root(QString::fromStdString(site_root + "/"));
  std::vector<NewsItem> items;
  std::set<QString> seen;
  auto matches = anchor.globalMatch(QString::fromStdString(page));
  while (matches.hasNext()) {
    const auto match = matches.next();
    const QString address = match.captured(1);
    const std::string title = clean_text(match.captured(2).toStdString());
    if (title.empty() || !seen.insert(address).second)
      continue;
    const std::string date = clean_text(match.captured(3).toStdString());
    const QString url = root.resolved(QUrl(address.trimmed())).toString();
    items.push_back({title, date, url.toStdString()});
  }
  return items;
}

NewsResult classify_news(std::vector<NewsItem> items) {
  std::stable_sort(items.begin(), items.end(),
                   [](const NewsItem& a, const NewsItem& b) { return a.date > b.date; });
  NewsResult result;
  for (const auto& item : items) {
    if (is_update(item) && result.update.size() < 2)
      result.update.push_back(item);
    else if (is_server(item) && result.server.size() < 2)
      result.server.push_back(item);
  }
  return result;
}

NewsResult fetch_game_news(const HttpGet& get, const HomeSites& sites, int timeout) {
  const HttpResponse response =
      get({sites.news_list_url(), {{"User-Agent", kNewsUserAgent}}, timeout});
  if (!response.ok())
    throw std::runtime_error(response.failure());
  return classify_news(parse_news(decode_news_page(response.body), sites.news_site_root));
}

}  // namespace quillet::home
