#include "startup_artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdint>

namespace quillet::assets {

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

// Deterministic on every machine, unlike the standard distributions.
class Sequence {
 public:
  explicit Sequence(uint32_t seed) : state_(seed) {}
  double next() {  // 0 to 1
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) / double(1u << 24);
  }

 private:
  uint32_t state_;
};

// A ridge line across the picture: a few waves of falling size.
QPainterPath ridge(double base, double height, double phase, double roughness) {
  QPainterPath path(QPointF(0, kHeight));
  for (int x = 0; x <= kWidth; x += 8) {
    const double u = x / double(kWidth);
    const double y =
        base - height * (0.55 * std::sin(u * 5.1 + phase) + 0.3 * std::sin(u * 11.7 + 2 * phase) +
                         roughness * std::sin(u * 37.0 + 3 * phase));
    path.lineTo(x, y);
  }
  path.lineTo(kWidth, kHeight);
  path.closeSubpath();
  return path;
}

void paint_sky(QPainter& painter) {
  QLinearGradient sky(0, 0, 0, kHeight);
  sky.setColorAt(0, QColor("#f3e7d2"));
  sky.setColorAt(0.6, QColor("#ece9dc"));
  sky.setColorAt(1, QColor("#dfe3d8"));
  painter.fillRect(0, 0, kWidth, kHeight, sky);
  QRadialGradient sun(QPointF(420, 250), 170);
  sun.setColorAt(0, QColor(214, 104, 78, 150));
  sun.setColorAt(0.75, QColor(214, 104, 78, 110));
  sun.setColorAt(1, QColor(214, 104, 78, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(sun);
  painter.drawEllipse(QPointF(420, 250), 170, 170);
}

void paint_mountains(QPainter& painter) {
  const struct {
    double base, height, phase, roughness;
    QColor ink;
  } layers[] = {
      {470, 120, 0.4, 0.06, QColor(120, 138, 128, 90)},
      {560, 140, 1.9, 0.08, QColor(84, 104, 94, 140)},
      {660, 120, 3.1, 0.10, QColor(48, 66, 57, 200)},
  };
  for (const auto& layer : layers) {
    painter.setBrush(layer.ink);
    painter.drawPath(ridge(layer.base, layer.height, layer.phase, layer.roughness));
    // Mist gathers at the foot of each range.
    QLinearGradient mist(0, layer.base - 20, 0, layer.base + 100);
    mist.setColorAt(0, QColor(246, 242, 232, 0));
    mist.setColorAt(0.5, QColor(246, 242, 232, 140));
    mist.setColorAt(1, QColor(246, 242, 232, 0));
    painter.fillRect(QRectF(0, layer.base - 20, kWidth, 120), mist);
  }
}

void paint_figure(QPainter& painter) {
  const QColor ink(30, 40, 35);
  painter.setBrush(ink);
  QPainterPath cliff(QPointF(0, kHeight));
  cliff.lineTo(0, 610);
  cliff.cubicTo(90, 585, 170, 575, 250, 590);
  cliff.cubicTo(300, 600, 330, 640, 360, kHeight);
  cliff.closeSubpath();
  painter.drawPath(cliff);

  // A cloaked figure looking out over the valley.
  QPainterPath cloak(QPointF(180, 582));
  cloak.cubicTo(172, 540, 178, 505, 190, 488);
  cloak.lineTo(214, 488);
  cloak.cubicTo(228, 510, 232, 548, 226, 584);
  cloak.closeSubpath();
  painter.drawPath(cloak);
  painter.drawEllipse(QPointF(202, 476), 13, 14);
  // The headband's tails and the scarf in the wind.
  painter.setBrush(QColor(176, 62, 48));
  QPainterPath scarf(QPointF(212, 494));
  scarf.cubicTo(250, 488, 280, 500, 318, 486);
  scarf.cubicTo(286, 510, 252, 506, 214, 504);
  scarf.closeSubpath();
  painter.drawPath(scarf);
  painter.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(211, 472), QPointF(240, 462));
  painter.drawLine(QPointF(211, 474), QPointF(236, 478));
  painter.setPen(Qt::NoPen);
}

void paint_leaves(QPainter& painter) {
  Sequence random(20231023u);
  for (int i = 0; i < 34; ++i) {
    // Leaves stay left of the title column.
    const double x = 40 + random.next() * 1000;
    const double y = 40 + random.next() * 700;
    const double size = 6 + random.next() * 10;
    const double angle = random.next() * 180;
    const int green = 110 + static_cast<int>(random.next() * 60);
    painter.save();
    painter.translate(x, y);
    painter.rotate(angle);
    painter.setBrush(QColor(96, green, 84, 120 + static_cast<int>(random.next() * 80)));
    painter.drawEllipse(QPointF(0, 0), size, size * 0.42);
    painter.restore();
  }
}

}  // namespace

QImage paint_startup_artwork() {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  paint_sky(painter);
  paint_mountains(painter);
  paint_figure(painter);
  paint_leaves(painter);
  // The right edge fades back to paper so the title reads clearly.
  QLinearGradient paper(kWidth * 0.78, 0, kWidth, 0);
  paper.setColorAt(0, QColor(246, 241, 230, 0));
  paper.setColorAt(1, QColor(246, 241, 230, 200));
  painter.fillRect(QRectF(kWidth * 0.78, 0, kWidth * 0.22, kHeight), paper);
  painter.end();
  return image;
}

}  // namespace quillet::assets
