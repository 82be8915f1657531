#include "net/http_client.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QStringList>
#include <QTimer>
#include <QUrlQuery>

namespace quillet::net {

namespace {

QMutex& guard_mutex() {
  static QMutex mutex;
  return mutex;
}

RequestGuard& guard_slot() {
  static RequestGuard guard;
  return guard;
}

}  // namespace

bool request_allowed(const QUrl& url) {
  RequestGuard guard;
  {
    QMutexLocker lock(&guard_mutex());
    guard = guard_slot();
  }
  return !guard || guard(url);
}

namespace {

bool guard_allows(const QUrl& url) {
  return request_allowed(url);
}

QString without_query(const QUrl& url) {
  return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

QUrl request_url(const HttpRequest& request) {
  QUrl url(QString::fromStdString(request.url), QUrl::StrictMode);
  if (!request.query.empty()) {
    QUrlQuery query(url);
    for (const auto& [key, value] : request.query)
      query.addQueryItem(QString::fromStdString(key), QString::fromStdString(value));
    url.setQuery(query);
  }
  return url;
}

// One request's run on the calling thread's event loop.
class Transfer {
 public:
  Transfer(QNetworkReply* reply, const HttpRequest& request, const HttpClient::HeadHandler& on_head,
           const HttpClient::ChunkHandler& on_chunk, const std::atomic<bool>* cancel,
           std::size_t chunk_bytes)
      : reply_(reply),
        request_(request),
        on_head_(on_head),
        on_chunk_(on_chunk),
        cancel_(cancel),
        chunk_bytes_(chunk_bytes),
        current_url_(reply->url()) {}

  HttpResult run() {
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QTimer whole;
    whole.setSingleShot(true);
    QTimer progress;
    progress.setSingleShot(true);
    QTimer cancel_poll;
    QObject::connect(reply_, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, [this] {
      result_.timed_out = true;
      fail(head_seen_
               ? "no data for " + std::to_string(request_.read_timeout_ms) + " ms"
               : "no response within " + std::to_string(request_.connect_timeout_ms) + " ms");
    });
    QObject::connect(&whole, &QTimer::timeout, [this] {
      result_.timed_out = true;
      fail("not complete within " + std::to_string(request_.total_timeout_ms) + " ms");
    });
    QObject::connect(&progress, &QTimer::timeout, [this] {
      result_.timed_out = true;
      fail("fewer than " + std::to_string(request_.min_progress_bytes) + " bytes in " +
           std::to_string(request_.progress_window_ms) + " ms");
    });
    QObject::connect(reply_, &QNetworkReply::metaDataChanged, [this, &deadline, &progress] {
      const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      if (status < 300 || status >= 400 || !request_.follow_redirects)
        head_seen_ = true;
      deadline.start(head_seen_ ? request_.read_timeout_ms : request_.connect_timeout_ms);
      progress_mark_ = received_;
      if (head_seen_ && request_.progress_window_ms > 0)
        progress.start(request_.progress_window_ms);
      // An error status ends the request now: its body is never read, and
      // waiting for it would leave the limits to a server that stalls.
      if (head_seen_ && status >= 400)
        take_head();
    });
    QObject::connect(reply_, &QNetworkReply::readyRead, [this, &deadline, &progress] {
      deadline.start(request_.read_timeout_ms);
      drain();
      if (progress.isActive() && received_ - progress_mark_ >= request_.min_progress_bytes) {
        progress_mark_ = received_;
        progress.start(request_.progress_window_ms);
      }
    });
    QObject::connect(reply_, &QNetworkReply::redirected, [this](const QUrl& target) {
      // The reply may already carry the target as its address: compare with
      // the address this transfer last allowed.
      const QUrl next = current_url_.resolved(target);
      if (current_url_.scheme() == "https" && next.scheme() != "https") {
        fail("refused redirect from https to " + without_query(next).toStdString());
      } else if (!guard_allows(next)) {
        fail("request to " + without_query(next).toStdString() + " refused");
      } else {
        current_url_ = next;
        emit reply_->redirectAllowed();
      }
    });
    QObject::connect(reply_, &QNetworkReply::sslErrors, [this](const QList<QSslError>& errors) {
      for (const QSslError& error : errors)
        tls_errors_ << error.errorString();
    });
    if (cancel_) {
      QObject::connect(&cancel_poll, &QTimer::timeout, [this] {
        if (cancel_->load())
          stop_cancelled();
      });
      cancel_poll.start(20);
    }
    deadline.start(request_.connect_timeout_ms);
    if (request_.total_timeout_ms > 0)
      whole.start(request_.total_timeout_ms);
    if (!reply_->isFinished())
      loop.exec();
    if (!done_ && reply_->bytesAvailable() > 0)
      drain();
    finish();
    return std::move(result_);
  }

 private:
  void fail(const std::string& error) {
    if (done_)
      return;
    done_ = true;
    result_.error = error;
    if (!reply_->isFinished())
      reply_->abort();
  }

  void stop_cancelled() {
    if (done_)
      return;
    result_.cancelled = true;
    fail("cancelled");
  }

  // The head, once the final status is known; false when the body must not
  // be delivered.
  bool take_head() {
    if (head_taken_)
      return true;
    head_taken_ = true;
    HttpResponseHead& head = result_.head;
    head.status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    head.reason =
        reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toStdString();
    head.final_url = reply_->url().toString().toStdString();
    for (const auto& [name, value] : reply_->rawHeaderPairs())
      head.headers[name.toLower().toStdString()] = value.toStdString();
    bool number = false;
    const qint64 length = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&number);
    if (number && reply_->hasRawHeader("Content-Length"))
      head.content_length = length;
    if (head.status >= 400) {
      fail("HTTP " + std::to_string(head.status) + (head.reason.empty() ? "" : " " + head.reason) +
           " for " + without_query(reply_->url()).toStdString());
      return false;
    }
    if (head.status == 0 && reply_->error() != QNetworkReply::NoError)
      return false;
    if (on_head_ && !on_head_(head)) {
      stop_cancelled();
      return false;
    }
    return true;
  }

  void drain() {
    if (done_ || !take_head()) {
      reply_->readAll();
      return;
    }
    while (!done_ && reply_->bytesAvailable() > 0) {
      if (cancel_ && cancel_->load()) {
        stop_cancelled();
        return;
      }
      const QByteArray chunk = reply_->read(static_cast<qint64>(chunk_bytes_));
      if (chunk.isEmpty())
        return;
      received_ += chunk.size();
      if (!on_chunk_(chunk.constData(), static_cast<std::size_t>(chunk.size()))) {
        stop_cancelled();
        return;
      }
    }
  }

  void finish() {
    const bool answered = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (!done_ && answered)
      take_head();
    if (done_)
      return;
    if (reply_->error() != QNetworkReply::NoError) {
      std::string text = reply_->errorString().toStdString();
      if (!tls_errors_.isEmpty())
        text += ": " + tls_errors_.join("; ").toStdString();
      result_.error = text;
      return;
    }
    const auto& length = result_.head.content_length;
    if (length && *length != received_) {
      result_.error = "body ended after " + std::to_string(received_) + " of " +
                      std::to_string(*length) + " bytes";
      return;
    }
    result_.ok = true;
  }

  QNetworkReply* reply_;
  const HttpRequest& request_;
  const HttpClient::HeadHandler& on_head_;
  const HttpClient::ChunkHandler& on_chunk_;
  const std::atomic<bool>* cancel_;
  std::size_t chunk_bytes_;
  QUrl current_url_;
  HttpResult result_;
  QStringList tls_errors_;
  std::int64_t received_ = 0;
  std::int64_t progress_mark_ = 0;  // received_ when the progress window last started
  bool head_seen_ = false;
  bool head_taken_ = false;
  bool done_ = false;
};

}  // namespace

RequestGuard set_request_guard(RequestGuard guard) {
  QMutexLocker lock(&guard_mutex());
  std::swap(guard_slot(), guard);
  return guard;
}

bool network_disabled() {
  return !qEnvironmentVariableIsEmpty("QLT_OFFLINE");
}

bool is_loopback_host(const QString& host) {
  QString bare = host;
  if (bare.startsWith('[') && bare.endsWith(']'))
    bare = bare.mid(1, bare.size() - 2);
  if (bare.compare("localhost", Qt::CaseInsensitive) == 0)
    return true;
  const QHostAddress address(bare);
  return !address.isNull() && address.isLoopback();
}

HttpClient::HttpClient(HttpClientOptions options) : options_(std::move(options)) {}

HttpClient::~HttpClient() = default;

QNetworkAccessManager& HttpClient::manager() {
  if (!manager_) {
    manager_ = std::make_unique<QNetworkAccessManager>();
    manager_->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
  }
  return *manager_;
}

HttpResult HttpClient::get(const HttpRequest& request, const std::atomic<bool>* cancel) {
  std::string body;
  std::string overflow;
  const auto keep = [&](const char* data, std::size_t size) {
    if (request.max_body_bytes > 0 &&
        static_cast<std::int64_t>(body.size() + size) > request.max_body_bytes) {
      overflow = "body longer than " + std::to_string(request.max_body_bytes) + " bytes";
      return false;
    }
    body.append(data, size);
    return true;
  };
  HttpResult result = stream(request, {}, keep, cancel);
  if (!overflow.empty()) {
    result.cancelled = false;
    result.error = overflow;
  }
  if (result.ok)
    result.body = std::move(body);
  return result;
}

HttpResult HttpClient::stream(const HttpRequest& request, const HeadHandler& on_head,
                              const ChunkHandler& on_chunk, const std::atomic<bool>* cancel,
                              std::size_t chunk_bytes) {
  HttpResult refused;
  const QUrl url = request_url(request);
  if (network_disabled()) {
    refused.error = "network disabled (QLT_OFFLINE)";
    return refused;
  }
  if (!url.isValid() || (url.scheme() != "https" && url.scheme() != "http") ||
      url.host().isEmpty()) {
    refused.error = "invalid address: " + request.url;
    return refused;
  }
  if (!guard_allows(url)) {
    refused.error = "request to " + without_query(url).toStdString() + " refused";
    return refused;
  }
  QNetworkRequest message(url);
  message.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       request.follow_redirects ? QNetworkRequest::UserVerifiedRedirectPolicy
                                                : QNetworkRequest::ManualRedirectPolicy);
  message.setMaximumRedirectsAllowed(options_.max_redirects);
  message.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
  if (!options_.extra_ca_certificates.isEmpty())
    tls.addCaCertificates(options_.extra_ca_certificates);
  message.setSslConfiguration(tls);
  using Headers = std::vector<std::pair<std::string, std::string>>;
  for (const Headers* headers :
       std::initializer_list<const Headers*>{&options_.headers, &request.headers})
    for (const auto& [name, value] : *headers)
      message.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));

  // Lengths and digests are of the bytes as sent: no transfer compression
  // unless a caller asks for it.
  if (!message.hasRawHeader("Accept-Encoding"))
    message.setRawHeader("Accept-Encoding", "identity");
  QNetworkReply* reply = manager().get(message);
  const ChunkHandler drop = [](const char*, std::size_t) { return true; };
  Transfer transfer(reply, request, on_head, on_chunk ? on_chunk : drop, cancel, chunk_bytes);
  HttpResult result = transfer.run();
  delete reply;
  return result;
}

}  // namespace quillet::net
