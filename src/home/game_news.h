#pragma once

#include <string>
#include <vector>

#include "home/home_records.h"
#include "home/http_get.h"

namespace quillet::home {

// Every anchor of the news list page of the form
//   <a href="ADDRESS" ...> <span class="title">TITLE</span> <span class="date">DATE</span>
// (letter case ignored, titles may run over lines), in page order; titles and
// dates cleaned, empty titles and repeated addresses dropped, addresses
// resolved against `site_root`.
std::vector<NewsItem> parse_news(const std::string& page, const std::string& site_root);

// The items sorted by date text, newest first (stable), split into the two
// newest update announcements and the two newest server announcements.
NewsResult classify_news(std::vector<NewsItem> items);

// Fetches the news list page, decodes it (GBK, else GB18030) and classifies
// it. Throws std::runtime_error with the transport or HTTP error.
NewsResult fetch_game_news(const HttpGet& get, const HomeSites& sites, int timeout = 12);

}  // namespace quillet::home
