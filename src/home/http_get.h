#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "home/home_sites.h"

namespace quillet::home {

// One blocking GET as the home services need it. The address already carries
// its query; a worker thread makes the call.
struct HttpRequest {
  std::string url;
  Headers headers;
  int timeout_seconds = 10;
  int total_timeout_ms = 0;  // the whole request; 0: four times the timeout
};

struct HttpResponse {
  int status = 0;  // 0 when no answer came
  std::string body;
  std::string error;  // transport failure; empty when an answer came

  bool ok() const { return error.empty() && status >= 200 && status < 300; }
  // What went wrong, for the user's log: the transport error or "HTTP {status}".
  std::string failure() const;
};

using HttpGet = std::function<HttpResponse(const HttpRequest&)>;

// `base` with the query keys appended, each value percent-encoded as UTF-8.
std::string with_query(const std::string& base,
                       const std::vector<std::pair<std::string, std::string>>& query);

}  // namespace quillet::home

namespace quillet::home {

// Calls `get`, turning anything it throws into a transport failure.
HttpResponse guarded_get(const HttpGet& get, const HttpRequest& request);

}  // namespace quillet::home
