#include "support/https_test_server.h"

#include <chrono>

#include <httplib.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "support/test_certificates.h"

namespace quillet::testing {

namespace {

const PemPair& pair_for(HttpsTestServer::Certificate certificate) {
  const TestCertificates& all = TestCertificates::get();
  switch (certificate) {
    case HttpsTestServer::Certificate::kUntrusted:
      return all.untrusted;
    case HttpsTestServer::Certificate::kExpired:
      return all.expired;
    default:
      return all.localhost;
  }
}

std::unique_ptr<httplib::SSLServer> make_server(const PemPair& pair) {
  BIO* cert_bio =
      BIO_new_mem_buf(pair.certificate.data(), static_cast<int>(pair.certificate.size()));
  BIO* key_bio = BIO_new_mem_buf(pair.key.data(), static_cast<int>(pair.key.size()));
  X509* cert = PEM_read_bio_X509(cert_bio, nullptr, nullptr, nullptr);
  EVP_PKEY* key = PEM_read_bio_PrivateKey(key_bio, nullptr, nullptr, nullptr);
  BIO_free(cert_bio);
  BIO_free(key_bio);
  if (!cert || !key)
    throw std::runtime_error("test server: unreadable certificate");
  // The context takes its own references.
  auto server = std::make_unique<httplib::SSLServer>(cert, key);
  X509_free(cert);
  EVP_PKEY_free(key);
  return server;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

HttpsTestServer::HttpsTestServer(Certificate certificate)
    : server_(make_server(pair_for(certificate))) {
  if (!server_->is_valid())
    throw std::runtime_error("test server: TLS context not valid");
  server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    Route route;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      LoggedRequest logged{request.method, request.path, {}, {}};
      for (const auto& [key, value] : request.params)
        logged.query[key] = value;
      for (const auto& [name, value] : request.headers)
        logged.headers[lower(name)] = value;
      log_.push_back(std::move(logged));
      const auto found = routes_.find(request.path);
      if (found == routes_.end()) {
        route.kind = Kind::kStatus;
        route.status = 404;
      } else {
        route = found->second;
      }
    }
    response.status = route.status;
    switch (route.kind) {
      case Kind::kBody:
        if (!route.encoding.empty())
          response.set_header("Content-Encoding", route.encoding);
        response.set_content(route.body, route.content_type.c_str());
        break;
      case Kind::kStatus:
        response.set_content("status " + std::to_string(route.status), "text/plain");
        break;
      case Kind::kRedirect:
        response.set_redirect(route.location);
        break;
      case Kind::kStallHead:
        wait_for_release();
        response.status = 503;
        break;
      case Kind::kStallBody:
      case Kind::kShort:
        response.set_content_provider(
            route.body.size(), route.content_type.c_str(),
            [this, route](std::size_t offset, std::size_t, httplib::DataSink& sink) {
              if (offset < route.cut)
                sink.write(route.body.data() + offset, route.cut - offset);
              if (route.kind == Kind::kStallBody)
                wait_for_release();
              return false;  // ends the connection short of the announced length
            });
        break;
      case Kind::kDrip:
        response.set_chunked_content_provider(
            route.content_type.c_str(), [this, route](std::size_t, httplib::DataSink& sink) {
              return sink.write("d", 1) && still_held_after(route.interval_ms);
            });
        break;
      case Kind::kEndless:
        response.set_chunked_content_provider(
            route.content_type.c_str(), [this](std::size_t, httplib::DataSink& sink) {
              static const std::string piece(65536, 'e');
              return sink.write(piece.data(), piece.size()) && still_held_after(0);
            });
        break;
      case Kind::kChunked:
        response.set_chunked_content_provider(
            route.content_type.c_str(), [route](std::size_t offset, httplib::DataSink& sink) {
              if (offset < route.body.size()) {
                const std::size_t piece = std::min<std::size_t>(4096, route.body.size() - offset);
                sink.write(route.body.data() + offset, piece);
              } else {
                sink.done();
              }
              return true;
            });
        break;
    }
  });
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0)
    throw std::runtime_error("test server: no free port on 127.0.0.1");
  thread_ = std::thread([this] {
    server_->listen_after_bind();
    listen_ended_ = true;
  });
  // A stop that comes before the accept loop runs is lost and the loop then
  // never ends, so the server is only handed out once it is listening.
  while (!server_->is_running() && !listen_ended_)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpsTestServer::~HttpsTestServer() {
  release_stalls();
  server_->stop();
  if (thread_.joinable())
    thread_.join();
}

std::string HttpsTestServer::url(const std::string& path) const {
  return "https://localhost:" + std::to_string(port_) + path;
}

QList<QSslCertificate> HttpsTestServer::trusted_authority() {
  return QSslCertificate::fromData(QByteArray::fromStdString(TestCertificates::get().authority));
}

void HttpsTestServer::set_route(const std::string& path, Route route) {
  std::lock_guard<std::mutex> lock(mutex_);
  routes_[path] = std::move(route);
}

void HttpsTestServer::serve(const std::string& path, const std::string& body,
                            const std::string& content_type) {
  Route route;
  route.body = body;
  route.content_type = content_type;
  set_route(path, route);
}

void HttpsTestServer::serve_encoded(const std::string& path, const std::string& encoded,
                                    const std::string& encoding, const std::string& content_type) {
  Route route;
  route.body = encoded;
  route.encoding = encoding;
  route.content_type = content_type;
  set_route(path, route);
}

void HttpsTestServer::fail_with(const std::string& path, int status) {
  Route route;
  route.kind = Kind::kStatus;
  route.status = status;
  set_route(path, route);
}

void HttpsTestServer::redirect(const std::string& path, const std::string& location) {
  Route route;
  route.kind = Kind::kRedirect;
  route.status = 302;
  route.location = location.rfind("/", 0) == 0 ? url(location) : location;
  set_route(path, route);
}

void HttpsTestServer::redirect_to_http(const std::string& path) {
  redirect(path, "http://localhost:" + std::to_string(port_) + path);
}

void HttpsTestServer::stall_before_headers(const std::string& path) {
  Route route;
  route.kind = Kind::kStallHead;
  set_route(path, route);
}

void HttpsTestServer::stall_after(const std::string& path, const std::string& body,
                                  std::size_t bytes_before_stall) {
  Route route;
  route.kind = Kind::kStallBody;
  route.body = body;
  route.cut = std::min(bytes_before_stall, body.size());
  set_route(path, route);
}

void HttpsTestServer::short_body(const std::string& path, const std::string& body,
                                 std::size_t missing) {
  Route route;
  route.kind = Kind::kShort;
  route.body = body;
  route.cut = body.size() - std::min(missing, body.size());
  set_route(path, route);
}

void HttpsTestServer::without_length(const std::string& path, const std::string& body) {
  Route route;
  route.kind = Kind::kChunked;
  route.body = body;
  set_route(path, route);
}

std::vector<LoggedRequest> HttpsTestServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

std::vector<LoggedRequest> HttpsTestServer::requests_for(const std::string& path) const {
  std::vector<LoggedRequest> matching;
  for (const LoggedRequest& request : requests())
    if (request.path == path)
      matching.push_back(request);
  return matching;
}

void HttpsTestServer::stall_error_body(const std::string& path, int status, const std::string& body,
                                       std::size_t bytes_before_stall) {
  stall_after(path, body, bytes_before_stall);
  std::lock_guard<std::mutex> lock(mutex_);
  routes_[path].status = status;
}

void HttpsTestServer::drip(const std::string& path, int interval_ms) {
  Route route;
  route.kind = Kind::kDrip;
  route.interval_ms = interval_ms;
  set_route(path, route);
}

void HttpsTestServer::endless(const std::string& path) {
  Route route;
  route.kind = Kind::kEndless;
  set_route(path, route);
}

bool HttpsTestServer::still_held_after(int ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  return !released_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return release_; });
}

void HttpsTestServer::release_stalls() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    release_ = true;
  }
  released_.notify_all();
}

void HttpsTestServer::wait_for_release() {
  std::unique_lock<std::mutex> lock(mutex_);
  released_.wait(lock, [this] { return release_; });
}

}  // namespace quillet::testing
