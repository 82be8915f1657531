#include "ui/home/image_cache.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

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

void ImageCache::load(const QString& raw_source, QObject* receiver, Callback callback) {
  const QString source = raw_source.trimmed();
  if (source.isEmpty()) {
    callback(std::nullopt);
    return;
  }
  if (auto found = loaded_.find(source); found != loaded_.end()) {
    callback(found->second);
    return;
  }
  if (!is_remote(source)) {
    const std::optional<QString> path = local_file(source);
    QPixmap image;
    if (path && image.load(*path) && !image.isNull()) {
      loaded_[source] = image;
      callback(image);
    } else {
      callback(std::nullopt);
    }
    return;
  }
  auto& waiters = waiting_[source];
  const bool already_fetching = !waiters.empty();
  waiters.push_back({receiver, std::move(callback)});
  if (!already_fetching)
    fetch(source);
}

void ImageCache::fetch(const QString& address) {
  const QUrl url(address);
  QNetworkRequest request(url);
  request.setRawHeader("User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64)");
  if (!settings_.image_host.empty() && url.host() == QString::fromStdString(settings_.image_host))
    request.setRawHeader("Referer", QByteArray::fromStdString(settings_.referer));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  if (!settings_.extra_ca_certificates.isEmpty()) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(settings_.extra_ca_certificates);
    request.setSslConfiguration(ssl);
  }
  ++requests_sent_;
  QNetworkReply* reply = network_->get(request);
  connect(reply, &QNetworkReply::finished, this,
          [this, address, reply] { finish(address, reply); });
}

void ImageCache::finish(const QString& address, QNetworkReply* reply) {
  std::optional<QPixmap> image;
  if (reply->error() == QNetworkReply::NoError) {
    QPixmap decoded;
    if (decoded.loadFromData(reply->readAll()) && !decoded.isNull()) {
      loaded_[address] = decoded;
      image = decoded;
    }
  }
  reply->deleteLater();
  // Taken out first: a callback may load the same address again.
  std::vector<Waiter> waiters = std::move(waiting_[address]);
  waiting_.erase(address);
  for (Waiter& waiter : waiters) {
    if (waiter.receiver)
      waiter.callback(image);
  }
}

}  // namespace quillet::ui
