#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QUrl>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QNetworkAccessManager;

namespace quillet::net {

// One GET. The query items are appended to those already in the address.
struct HttpRequest {
  std::string url;
  std::vector<std::pair<std::string, std::string>> query;
  std::vector<std::pair<std::string, std::string>> headers;  // beside the client's own
  int connect_timeout_ms = 12000;  // until the response headers have arrived
  int read_timeout_ms = 12000;     // longest wait for the next bytes of the body
  // From the headers on, every `progress_window_ms` must bring at least
  // `min_progress_bytes`: a server that drips a byte at a time never lets
  // the read limit run out (window 0: no such rule).
  int progress_window_ms = 0;
  std::int64_t min_progress_bytes = 0;
  // The whole request, headers and body (0: no limit).
  int total_timeout_ms = 0;
  bool follow_redirects = true;
  // A buffered body longer than this fails the request (0: no limit).
  std::int64_t max_body_bytes = 64 * 1024 * 1024;
};

// What the server answered before the body.
struct HttpResponseHead {
  int status = 0;
  std::string reason;
  std::string final_url;  // after redirects
  std::optional<std::int64_t> content_length;
  std::map<std::string, std::string> headers;  // names in lower case
};

// The outcome of a request: ok, or an error text that says what failed
// (network, TLS, time-out, error status, cancelled, refused redirect).
struct HttpResult {
  bool ok = false;
  std::string error;
  bool cancelled = false;
  bool timed_out = false;  // a connect or read limit ran out
  HttpResponseHead head;   // filled once the headers have arrived
  std::string body;        // only for get()
};

struct HttpClientOptions {
  // Headers sent with every request (a request's own headers come after).
  std::vector<std::pair<std::string, std::string>> headers;
  // Certificates trusted beside the system's (tests add their own authority).
  QList<QSslCertificate> extra_ca_certificates;
  int max_redirects = 10;
};

// Called with every address the client is about to reach, redirect targets
// included; a false answer refuses the request. The test programs install one
// that fails the running test for any host that is not loopback.
using RequestGuard = std::function<bool(const QUrl& url)>;
// Installs `guard` for the whole process and gives back the previous one.
RequestGuard set_request_guard(RequestGuard guard);
// What the installed guard says of `url` (true when there is none); for
// clients that make their own requests on Qt Network.
bool request_allowed(const QUrl& url);

// The environment switch that keeps the program off the network: with
// "QLT_OFFLINE" set to a non-empty value every request fails at once.
bool network_disabled();

// Blocking HTTP(S) GET for worker threads, on Qt Network. One client is one
// session (connections and cookies shared between its requests); it belongs
// to the thread that makes its first request and must be used and destroyed
// there. TLS certificates are always verified; a redirect from https to http
// is refused.
class HttpClient {
 public:
  explicit HttpClient(HttpClientOptions options = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The whole body in memory. `cancel`, when given, is read while waiting.
  HttpResult get(const HttpRequest& request, const std::atomic<bool>* cancel = nullptr);

  // The body in pieces of at most `chunk_bytes`. `on_head` sees the headers
  // of a successful status before any body; a false return from either
  // callback stops the transfer and counts as cancelled. An error status
  // fails before any body is delivered.
  using HeadHandler = std::function<bool(const HttpResponseHead& head)>;
  using ChunkHandler = std::function<bool(const char* data, std::size_t size)>;
  HttpResult stream(const HttpRequest& request, const HeadHandler& on_head,
                    const ChunkHandler& on_chunk, const std::atomic<bool>* cancel = nullptr,
                    std::size_t chunk_bytes = 131072);

 private:
  QNetworkAccessManager& manager();

  HttpClientOptions options_;
  std::unique_ptr<QNetworkAccessManager> manager_;
};

// True for "localhost", 127.0.0.0/8 and ::1.
bool is_loopback_host(const QString& host);

}  // namespace quillet::net
