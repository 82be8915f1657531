#pragma once

#include <QList>
#include <QSslCertificate>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class SSLServer;
}

namespace quillet::testing {

// One request as the server saw it.
struct LoggedRequest {
  std::string method;
  std::string path;
  std::map<std::string, std::string> query;
  std::map<std::string, std::string> headers;  // names in lower case
};

// An HTTPS server on 127.0.0.1 with a free port, for tests of the HTTP client
// and its users. Every path answers 404 until a test gives it a route; routes
// can change while the server runs. Stalled routes hold their connection
// until release_stalls() or the server's end.
class HttpsTestServer {
 public:
  enum class Certificate { kLocalhost, kUntrusted, kExpired };

  explicit HttpsTestServer(Certificate certificate = Certificate::kLocalhost);
  ~HttpsTestServer();
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  int port() const { return port_; }
  // "https://localhost:{port}{path}"; `path` starts with "/".
  std::string url(const std::string& path) const;
  // The test authority that signed the localhost and expired certificates.
  static QList<QSslCertificate> trusted_authority();

  // 200 with the body and a Content-Length.
  void serve(const std::string& path, const std::string& body,
             const std::string& content_type = "application/octet-stream");
  // 200 with `encoded` sent as it is under "Content-Encoding: `encoding`",
  // whatever the request asked for.
  void serve_encoded(const std::string& path, const std::string& encoded,
                     const std::string& encoding,
                     const std::string& content_type = "application/octet-stream");
  // The status with a short text body (404, 500, ...).
  void fail_with(const std::string& path, int status);
  // 302 to `location` (absolute, or a path on this server).
  void redirect(const std::string& path, const std::string& location);
  // 302 to the same path with the scheme http.
  void redirect_to_http(const std::string& path);
  // Accepts the request and never answers.
  void stall_before_headers(const std::string& path);
  // Sends the headers (Content-Length of the whole body) and the first
  // `bytes_before_stall` bytes, then goes quiet.
  void stall_after(const std::string& path, const std::string& body,
                   std::size_t bytes_before_stall);
  // Announces the whole body's length but closes after `missing` fewer bytes.
  void short_body(const std::string& path, const std::string& body, std::size_t missing = 1);
  // The body in chunked transfer encoding, without a Content-Length.
  void without_length(const std::string& path, const std::string& body);
  // The error status with a Content-Length of `body`, of which only the first
  // `bytes_before_stall` bytes are sent before the server goes quiet.
  void stall_error_body(const std::string& path, int status, const std::string& body,
                        std::size_t bytes_before_stall);
  // A chunked body of one byte every `interval_ms`, for ever.
  void drip(const std::string& path, int interval_ms);
  // A chunked body that never ends, sent as fast as it is read.
  void endless(const std::string& path);

  std::vector<LoggedRequest> requests() const;
  std::vector<LoggedRequest> requests_for(const std::string& path) const;
  void release_stalls();

 private:
  enum class Kind {
    kBody,
    kStatus,
    kRedirect,
    kStallHead,
    kStallBody,
    kShort,
    kChunked,
    kDrip,
    kEndless
  };
  struct Route {
    Kind kind = Kind::kBody;
    int status = 200;
    std::string body;
    std::string content_type = "application/octet-stream";
    std::string location;
    std::string encoding;  // the Content-Encoding header, when not empty
    std::size_t cut = 0;   // bytes sent before a stall or a close
    int interval_ms = 0;   // between the bytes of a drip
  };
  void set_route(const std::string& path, Route route);
  void wait_for_release();
  // False once the server is released (or ends) within `ms`.
  bool still_held_after(int ms);

  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  std::atomic<bool> listen_ended_{false};
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  std::map<std::string, Route> routes_;
  std::vector<LoggedRequest> log_;
};

}  // namespace quillet::testing
