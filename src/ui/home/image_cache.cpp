#include "ui/home/image_cache.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <string_view>

#include "adb/png_decode.h"
#include "image_recognition/picture_size.h"
#include "net/http_client.h"
#include "utils/resource_path.h"

namespace quillet::ui {

namespace {

bool is_remote(const QString& source) {
  return source.startsWith("http://") || source.startsWith("https://");
}

bool is_separator(QChar c) {
  return c == '/' || c == '\\';
}

// Two leading separators of either kind name a network share (or a device)
// on Windows; refused on every platform so a feed behaves the same anywhere.
bool names_network_share(const QString& source) {
  return source.size() >= 2 && is_separator(source[0]) && is_separator(source[1]);
}

// Absolute and lexically cleaned, either separator taken as one, without
// looking at the file itself.
QString cleaned(QString path) {
  if (path.isEmpty())
    return path;
  return QDir::cleanPath(QDir::current().absoluteFilePath(path.replace('\\', '/')));
}

bool is_inside(const QString& path, const QString& root) {
  if (root.isEmpty() || path.isEmpty())
    return false;
  return path.startsWith(root.endsWith('/') ? root : root + '/');
}

}  // namespace

std::optional<QString> ImageCache::local_file(const QString& source) const {
  if (source.isEmpty() || is_remote(source) || names_network_share(source))
    return std::nullopt;
  const QString path = QFileInfo(source).isAbsolute()
                           ? source
                           : QString::fromStdString(get_resource_path(source.toStdString()));
  const QString resources = QString::fromStdString(resource_root());
  const QString cache = QString::fromStdString(settings_.cache_dir);
  // First by the names alone, so nothing outside the two folders is ever
  // touched; then by the files, so a link out of them is refused too.
  const QString plain = cleaned(path);
  if (!is_inside(plain, cleaned(resources)) && !is_inside(plain, cleaned(cache)))
    return std::nullopt;
  const QString file = QFileInfo(path).canonicalFilePath();
  if (!is_inside(file, QFileInfo(resources).canonicalFilePath()) &&
      !is_inside(file, QFileInfo(cache).canonicalFilePath()))
    return std::nullopt;
  return file;
}

ImageCache::ImageCache(Settings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), network_(new QNetworkAccessManager(this)) {}

std::optional<QPixmap> ImageCache::decoded(const QByteArray& bytes) {
  if (!decodable_picture(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))))
    return std::nullopt;
  // And the size the decoder itself reads from the header, before it
  // decodes anything: the reader that gives the size is the one that decodes.
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty() || !capture_size_error(size.width(), size.height()).empty())
    return std::nullopt;
  const QImage image = reader.read();
  if (image.isNull())
    return std::nullopt;
  return QPixmap::fromImage(image);
}

void ImageCache::load(const QString& raw_source, QObject* receiver, Callback callback) {
  const QString source = raw_source.trimmed();
  if (source.isEmpty()) {
    callback(std::nullopt);
    return;
  }
  if (std::optional<QPixmap> kept = kept_picture(source)) {
    callback(kept);
    return;
  }
  if (!is_remote(source)) {
    const std::optional<QString> path = local_file(source);
    // Cached covers came from the web too: the same bounds as a reply.
    QFile file(path.value_or(QString()));
    std::optional<QPixmap> image;
    if (path && file.open(QIODevice::ReadOnly) && file.size() <= settings_.max_body_bytes)
      image = decoded(file.readAll());
    if (image)
      keep(source, *image);
    callback(image);
    return;
  }
  // The same switch and guard as every other request of the program.
  if (net::network_disabled() || !net::request_allowed(QUrl(source))) {
    callback(std::nullopt);
    return;
  }
  auto& waiters = waiting_[source];
  const bool already_fetching = !waiters.empty();
  waiters.push_back({receiver, std::move(callback)});
  if (!already_fetching)
    fetch(source);
}

// One remote image under way: its body so far and its limits. Owned by the
// reply, so everything goes with it.
struct ImageCache::Fetch : QObject {
  explicit Fetch(QNetworkReply* reply) : QObject(reply) {}
  QByteArray body;
  QTimer idle;   // headers, then each next piece of the body
  QTimer whole;  // the whole reply
  bool failed = false;
};

void ImageCache::fetch(const QString& address) {
  const QUrl url(address);
  QNetworkRequest request(url);
  request.setRawHeader("User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64)");
  // The body as sent: Qt would otherwise ask for gzip itself and inflate it
  // before the limit below sees a byte.
  request.setRawHeader("Accept-Encoding", "identity");
  if (!settings_.image_host.empty() && url.host() == QString::fromStdString(settings_.image_host))
    request.setRawHeader("Referer", QByteArray::fromStdString(settings_.referer));
  // Each hop is checked here, as the HTTP client checks it.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::UserVerifiedRedirectPolicy);
  if (!settings_.extra_ca_certificates.isEmpty()) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(settings_.extra_ca_certificates);
    request.setSslConfiguration(ssl);
  }
  ++requests_sent_;
  QNetworkReply* reply = network_->get(request);
  // What Qt holds unread stays within the limit too.
  reply->setReadBufferSize(std::min<std::int64_t>(settings_.max_body_bytes, kReadBufferBytes));
  auto* state = new Fetch(reply);
  const auto give_up = [reply, state] {
    state->failed = true;
    reply->abort();  // finished follows at once
  };
  for (QTimer* timer : {&state->idle, &state->whole}) {
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, give_up);
  }
  state->idle.start(settings_.connect_timeout_ms);
  state->whole.start(settings_.total_timeout_ms);
  connect(reply, &QNetworkReply::redirected, reply, [reply, url, give_up](const QUrl& target) {
    const QUrl next = url.resolved(target);
    if ((url.scheme() == "https" && next.scheme() != "https") || !net::request_allowed(next))
      give_up();
    else
      emit reply->redirectAllowed();
  });
  // An error page is no picture: not waited for, whatever its body does;
  // nor is a body in any encoding, which only a decoder would bound.
  connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, give_up] {
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 400 ||
        reply->hasRawHeader("Content-Encoding"))
      give_up();
  });
  const std::int64_t limit = settings_.max_body_bytes;
  const int read_timeout = settings_.read_timeout_ms;
  connect(reply, &QNetworkReply::readyRead, reply, [reply, state, limit, read_timeout, give_up] {
    state->idle.start(read_timeout);
    if (state->body.size() + reply->bytesAvailable() > limit) {
      give_up();
      return;
    }
    state->body += reply->readAll();
  });
  connect(reply, &QNetworkReply::finished, this, [this, address, reply, state] {
    std::optional<QPixmap> image;
    if (!state->failed && reply->error() == QNetworkReply::NoError) {
      state->body += reply->readAll();
      if (state->body.size() <= settings_.max_body_bytes)
        image = decoded(state->body);
    }
    reply->deleteLater();
    finish(address, image);
  });
}

std::optional<QPixmap> ImageCache::kept_picture(const QString& source) {
  const auto found = std::find(kept_order_.begin(), kept_order_.end(), source);
  if (found == kept_order_.end())
    return std::nullopt;
  // The most recently used goes last, so the oldest use is let go first.
  kept_order_.splice(kept_order_.end(), kept_order_, found);
  return loaded_.at(source);
}

void ImageCache::keep(const QString& source, const QPixmap& image) {
  if (loaded_.count(source) == 0)
    kept_order_.push_back(source);
  loaded_[source] = image;
  while (static_cast<int>(kept_order_.size()) > std::max(1, settings_.max_kept_pictures)) {
    loaded_.erase(kept_order_.front());
    kept_order_.pop_front();
  }
}

void ImageCache::finish(const QString& address, const std::optional<QPixmap>& image) {
  if (image)
    keep(address, *image);
  // Taken out first: a callback may load the same address again.
  std::vector<Waiter> waiters = std::move(waiting_[address]);
  waiting_.erase(address);
  for (Waiter& waiter : waiters) {
    if (waiter.receiver)
      waiter.callback(image);
  }
}

}  // namespace quillet::ui
