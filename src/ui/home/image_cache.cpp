#include "ui/home/image_cache.h"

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

}  // namespace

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
    const QString path = QFileInfo(source).isAbsolute()
                             ? source
                             : QString::fromStdString(get_resource_path(source.toStdString()));
    QPixmap image;
    if (image.load(path) && !image.isNull()) {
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
