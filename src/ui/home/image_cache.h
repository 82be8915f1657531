#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSslCertificate>
#include <QString>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace quillet::ui {

// Loads every picture of the home page: shipped resources, files in the home
// cache folder and remote images, without blocking the UI thread. The most
// recently used successful loads are kept (a bounded number); each remote
// address is requested once at a time however many callers wait for it.
class ImageCache : public QObject {
  Q_OBJECT

 public:
  static constexpr std::int64_t kMaxImageBytes = 16 * 1024 * 1024;
  // What Qt may hold of a reply before it is read.
  static constexpr std::int64_t kReadBufferBytes = 256 * 1024;
  // Decoded pictures kept: a home page's worth with room to spare.
  static constexpr int kMaxKeptPictures = 64;

  struct Settings {
    std::string image_host;  // the video platform's image host: gets the Referer
    std::string referer;
    QList<QSslCertificate> extra_ca_certificates;  // trusted besides the system's
    std::string cache_dir;  // the home cache folder, whose covers may be opened
    // Bounds of one remote image: the services' body limit, and time limits
    // as the services have them (tests shorten them).
    std::int64_t max_body_bytes = kMaxImageBytes;
    int connect_timeout_ms = 10000;  // until the headers
    int read_timeout_ms = 10000;     // longest wait for the next bytes
    int total_timeout_ms = 40000;    // the whole reply
    int max_kept_pictures = kMaxKeptPictures;
  };
  using Callback = std::function<void(const std::optional<QPixmap>& image)>;

  explicit ImageCache(Settings settings, QObject* parent = nullptr);

  // Calls `callback` with the image or nothing, now or later, in the UI
  // thread, but only while `receiver` lives: a card destroyed while its cover
  // loads is never called back.
  void load(const QString& source, QObject* receiver, Callback callback);

  // The file a local source names, when it is one the home page may open: an
  // existing file under the resource root or the cache folder, found after
  // links and ".." are resolved. Sources come from the feed, so anything
  // else is refused, and a network share ("\\host\share", "//host/share")
  // before any file-system call: opening one would hand the user's
  // credentials to that host.
  std::optional<QString> local_file(const QString& source) const;

  // The picture in `bytes`, decoded only when its header declares a size
  // within the capture's bounds, read both as the decoder reads it and by the
  // decoder itself; nothing otherwise.
  static std::optional<QPixmap> decoded(const QByteArray& bytes);

  // How many remote requests were sent (for the page's status and tests).
  int requests_sent() const { return requests_sent_; }
  // How many remote addresses are being fetched.
  int waiting() const { return static_cast<int>(waiting_.size()); }
  // How many decoded pictures are kept.
  int kept() const { return static_cast<int>(loaded_.size()); }

 private:
  struct Waiter {
    QPointer<QObject> receiver;
    Callback callback;
  };
  struct Fetch;
  void fetch(const QString& address);
  void finish(const QString& address, const std::optional<QPixmap>& image);
  std::optional<QPixmap> kept_picture(const QString& source);
  void keep(const QString& source, const QPixmap& image);

  Settings settings_;
  QNetworkAccessManager* network_;
  std::map<QString, QPixmap> loaded_;
  std::list<QString> kept_order_;  // least recently used first
  std::map<QString, std::vector<Waiter>> waiting_;
  int requests_sent_ = 0;
};

}  // namespace quillet::ui
