#include "template_painter.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace quillet::assets {

namespace {

// A small deterministic generator: the same seed gives the same art on every
// machine (std::uniform_*_distribution does not promise that).
class Rng {
 public:
  explicit Rng(uint32_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
  uint32_t next() {
    state_ += 0x9E3779B97F4A7C15ull;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
  }
  int range(int low, int high) { return low + static_cast<int>(next() % (high - low + 1)); }

 private:
  uint64_t state_;
};

QColor shade(QColor colour, int percent) {
  return percent >= 100 ? colour.lighter(percent) : colour.darker(10000 / std::max(percent, 1));
}

// Gradient, soft blobs and grain: enough variance for normalised correlation,
// and a pattern of its own for every seed.
void paint_texture(QImage& image, const TemplateSpec& art, Rng& rng) {
  const QColor base(art.colour);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(0, 0, art.width * (rng.range(0, 1) ? 1 : 0.3), art.height);
  gradient.setColorAt(0, shade(base, 150));
  gradient.setColorAt(1, shade(base, 55));
  painter.fillRect(image.rect(), gradient);
  const int blobs = 10 + (art.width * art.height) / 500;
  for (int i = 0; i < blobs; ++i) {
    QColor blob = QColor::fromHsv(rng.range(0, 359), rng.range(60, 230), rng.range(60, 255),
                                  rng.range(90, 170));
    painter.setPen(Qt::NoPen);
    painter.setBrush(blob);
    const int w = rng.range(art.width / 8 + 2, art.width / 2 + 4);
    const int h = rng.range(art.height / 8 + 2, art.height / 2 + 4);
    painter.drawEllipse(rng.range(-w / 2, art.width - w / 2), rng.range(-h / 2, art.height - h / 2),
                        w, h);
  }
  painter.end();
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int grain = rng.range(-30, 30);
      auto clamp = [&](int v) { return std::clamp(v + grain, 0, 255); };
      row[x] = qRgb(clamp(qRed(row[x])), clamp(qGreen(row[x])), clamp(qBlue(row[x])));
    }
  }
}

void paint_label(QPainter& painter, const TemplateSpec& art, const QRectF& box) {
  if (art.label.empty())
    return;
  const QString text = QString::fromStdString(art.label);
  QFont font(QStringLiteral("WenQuanYi Micro Hei"));
  font.setBold(true);
  int pixel = static_cast<int>(box.height() * 0.55);
  for (; pixel > 6; --pixel) {
    font.setPixelSize(pixel);
    if (QFontMetrics(font).horizontalAdvance(text) <= box.width() * 0.9)
      break;
  }
  font.setPixelSize(pixel);
  QPainterPath path;
  const QFontMetricsF metrics(font);
  const double x = box.center().x() - metrics.horizontalAdvance(text) / 2;
  const double y = box.center().y() + (metrics.ascent() - metrics.descent()) / 2;
  path.addText(QPointF(x, y), font, text);
  painter.setPen(QPen(QColor(30, 18, 12), std::max(2.0, pixel / 7.0)));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
  painter.fillPath(path, QColor(255, 248, 232));
}

void paint_shape(QImage& image, const TemplateSpec& art, Rng& rng) {
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor base(art.colour);
  const QRectF all(0, 0, art.width, art.height);
  switch (art.shape) {
    case Shape::kButton: {
      const QRectF body = all.adjusted(3, 3, -3, -3);
      painter.setPen(QPen(shade(base, 40), 3));
      painter.setBrush(QColor(base.red(), base.green(), base.blue(), 150));
      painter.drawRoundedRect(body, art.height / 3.0, art.height / 3.0);
      paint_label(painter, art, body);
      break;
    }
    case Shape::kBanner: {
      painter.setPen(QPen(QColor(240, 214, 150), 2));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(all.adjusted(2, 2, -3, -3));
      for (int i = 0; i < 4; ++i) {
        const double r = rng.range(3, std::max(4, art.height / 6));
        painter.setBrush(QColor(240, 214, 150, 200));
        painter.drawEllipse(QPointF(rng.range(4, art.width - 4), i % 2 ? art.height - 8 : 8), r, r);
      }
      paint_label(painter, art, all.adjusted(art.height * 0.3, 2, -art.height * 0.3, -2));
      break;
    }
    case Shape::kBadge: {
      QRadialGradient glow(all.center(), art.width / 2.0);
      glow.setColorAt(0, QColor(255, 255, 255, 90));
      glow.setColorAt(1, QColor(base.red(), base.green(), base.blue(), 170));
      painter.setPen(QPen(shade(base, 35), 3));
      painter.setBrush(glow);
      painter.drawEllipse(all.adjusted(4, 4, -4, -4));
      paint_label(
          painter, art,
          all.adjusted(art.width * 0.18, art.height * 0.25, -art.width * 0.18, -art.height * 0.25));
      break;
    }
    case Shape::kIcon: {
      // A portrait of bold shards; the glyph sits where the seed puts it, so
      // icons of one bar share no common layout.
      painter.setPen(Qt::NoPen);
      for (int i = 0; i < 7; ++i) {
        painter.setBrush(
            QColor::fromHsv(rng.range(0, 359), rng.range(120, 255), rng.range(60, 255), 110));
        QPolygonF shard;
        for (int k = 0; k < 3; ++k)
          shard << QPointF(rng.range(-10, art.width + 10), rng.range(-10, art.height + 10));
        painter.drawPolygon(shard);
      }
      const double gx = rng.range(0, art.width / 3);
      const double gy = rng.range(0, art.height / 3);
      paint_label(painter, art, QRectF(gx, gy, art.width * 0.6, art.height * 0.6));
      break;
    }
    case Shape::kMarker: {
      painter.setPen(QPen(QColor(250, 240, 220), 2));
      painter.setBrush(QColor(base.red(), base.green(), base.blue(), 190));
      QPolygonF diamond;
      diamond << QPointF(art.width / 2.0, 2) << QPointF(art.width - 2, art.height / 2.0)
              << QPointF(art.width / 2.0, art.height - 2) << QPointF(2, art.height / 2.0);
      painter.drawPolygon(diamond);
      paint_label(painter, art, all.adjusted(6, 6, -6, -6));
      break;
    }
  }
}

}  // namespace

QImage paint_template(const TemplateSpec& art) {
  QImage image(art.width, art.height, QImage::Format_RGB32);
  Rng rng(art.seed);
  paint_texture(image, art, rng);
  paint_shape(image, art, rng);
  return image;
}

}  // namespace quillet::assets
