#include "ui/home/cover_label.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quillet::ui {

std::optional<QPixmap> cover_pixmap(const std::optional<QPixmap>& image, int width, int height) {
  if (!image || image->isNull() || width <= 0 || height <= 0)
    return std::nullopt;
  const QPixmap scaled =
      image->scaled(width, height, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  const int left = std::max(0, (scaled.width() - width) / 2);
  const int top = std::max(0, (scaled.height() - height) / 2);
  return scaled.copy(left, top, width, height);
}

CoverLabel::CoverLabel(QWidget* parent, int radius) : QWidget(parent), radius_(radius) {
  setMinimumHeight(96);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CoverLabel::set_pixmap(const std::optional<QPixmap>& image) {
  image_ = image;
  update();
}

void CoverLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), radius_, radius_);
  painter.setClipPath(clip);
  if (auto crop = cover_pixmap(image_, width(), height())) {
    painter.drawPixmap(0, 0, *crop);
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
