#include "ui/style/icon_set.h"

#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>

#include "utils/resource_path.h"

namespace quillet::ui {

IconSet::IconSet(QString directory) : directory_(std::move(directory)) {}

QString default_icon_directory() {
  return QString::fromStdString(get_resource_path("assets/icons/naruto"));
}

QPixmap IconSet::render(const QString& name, const QString& color, int size) const {
  const QString file = directory_ + "/" + name + ".svg";
  if (!QFileInfo(file).isFile())
    return {};
  const int side = std::max(16, 2 * size);
  QPixmap pixmap(side, side);
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(file);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing, true);
  renderer.render(&painter, QRectF(0, 0, side, side));
  // Every drawn pixel takes the colour and keeps its own opacity.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(pixmap.rect(), QColor(color));
  painter.end();
  return pixmap;
}

QPixmap IconSet::icon_pixmap(const QString& name, const QString& color, int size) {
  const Key key{name, color, size};
  auto found = cache_.find(key);
  if (found != cache_.end()) {
    recent_.splice(recent_.begin(), recent_, found->second.second);
    return found->second.first;
  }
  QPixmap pixmap = render(name, color, size);
  recent_.push_front(key);
  cache_.emplace(key, std::make_pair(pixmap, recent_.begin()));
  if (cache_.size() > kCacheSize) {
    cache_.erase(recent_.back());
    recent_.pop_back();
  }
  return pixmap;
}

QIcon IconSet::icon(const QString& name, const QString& color, int size) {
  QPixmap pixmap = icon_pixmap(name, color, size);
  return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

}  // namespace quillet::ui
