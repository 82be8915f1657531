#include "home/client_get.h"

namespace quillet::home {

HttpGet client_get(net::HttpClientOptions options) {
  return [options](const HttpRequest& request) {
    net::HttpClient client(options);
    net::HttpRequest outgoing;
    outgoing.url = request.url;
    outgoing.headers = request.headers;
    outgoing.connect_timeout_ms = request.timeout_seconds * 1000;
    outgoing.read_timeout_ms = request.timeout_seconds * 1000;
    // Pages and lists are small: a server that drips them out is given up on.
    outgoing.total_timeout_ms = request.total_timeout_ms > 0 ? request.total_timeout_ms
                                                             : 4 * request.timeout_seconds * 1000;
    outgoing.max_body_bytes = kMaxHomeBodyBytes;
    net::HttpResult result = client.get(outgoing);
    if (!result.ok)
      return HttpResponse{result.head.status, {}, result.error.empty() ? "请求失败" : result.error};
    return HttpResponse{result.head.status, std::move(result.body), {}};
  };
}

}  // namespace quillet::home
