#include "ui/home/cover_label.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quillet::ui {

std::optional<QPixmap> cover_pixmap(const std::optional<QPixmap>& image, int width, int height) {
  if (!image || image->isNull() || width <= 0 || height <= 0)
    return std::nullopt;
  // Cut first, then scale only the part that shows: scaling the whole image
  // of a thin strip to cover a wide card would take gigabytes.
  const double scale = std::max(static_cast<double>(width) / image->width(),
                                static_cast<double>(height) / image->height());
  const double shown_width = width / scale, shown_height = height / scale;
  const double x = (image->width() - shown_width) / 2, y = (image->height() - shown_height) / 2;
  const QRect part = QRect(QPoint(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))),
                           QPoint(static_cast<int>(std::ceil(x + shown_width)) - 1,
                                  static_cast<int>(std::ceil(y + shown_height)) - 1))
                         .intersected(image->rect());
  const int scaled_width = std::max(width, static_cast<int>(std::lround(part.width() * scale)));
  const int scaled_height = std::max(height, static_cast<int>(std::lround(part.height() * scale)));
  const QPixmap scaled = image->copy(part).scaled(scaled_width, scaled_height,
                                                  Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const int left =
      std::clamp(static_cast<int>(std::lround((x - part.x()) * scale)), 0, scaled_width - width);
  const int top =
      std::clamp(static_cast<int>(std::lround((y - part.y()) * scale)), 0, scaled_height - height);
  return scaled.copy(left, top, width, height);
}

CoverLabel::CoverLabel(QWidget* parent, int radius) : QWidget(parent), radius_(radius) {
  setMinimumHeight(96);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CoverLabel::set_pixmap(const std::optional<QPixmap>& image) {
  image_ = image;
  crop_.reset();
  update();
}

void CoverLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), radius_, radius_);
  painter.setClipPath(clip);
  // Cropped once per size, not on every paint.
  if (image_ && (!crop_ || crop_->size() != size()))
    crop_ = cover_pixmap(image_, width(), height());
  if (image_ && crop_) {
    painter.drawPixmap(0, 0, *crop_);
    return;
  }
  QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
  gradient.setColorAt(0, QColor("#4b3d33"));
  gradient.setColorAt(1, QColor("#ae7653"));
  painter.fillRect(rect(), gradient);
  painter.setPen(QColor(255, 250, 240, 110));
  painter.setFont(QFont("Microsoft YaHei", 9));
  painter.drawText(rect(), Qt::AlignCenter, "攻略");
}

}  // namespace quillet::ui
