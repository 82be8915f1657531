// The home page's own pictures: the carousel's first slide and the five
// weekly gift-pack images, drawn from code like the templates.
#include <QDir>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <vector>

#include "template_spec.h"

namespace quillet::assets {

namespace {

struct PackArt {
  const char* file;
  const char* glyph;
  QRgb colour;
  int facets;  // corners of the gem
};

QImage pack_image(const PackArt& art) {
  QImage image(96, 96, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor base(art.colour);
  QRadialGradient glow(QPointF(48, 44), 46);
  glow.setColorAt(0, base.lighter(160));
  glow.setColorAt(0.7, base);
  glow.setColorAt(1, base.darker(180));
  QPainterPath gem;
  // M_PI is not standard C++ (MinGW's strict mode leaves it out).
  const double pi = std::acos(-1.0);
  for (int i = 0; i < art.facets; ++i) {
    const double angle = -pi / 2 + 2 * pi * i / art.facets;
    const QPointF corner(48 + 40 * std::cos(angle), 48 + 40 * std::sin(angle));
    if (i == 0)
      gem.moveTo(corner);
    else
      gem.lineTo(corner);
  }
  gem.closeSubpath();
  painter.setPen(QPen(base.darker(220), 3));
  painter.setBrush(glow);
  painter.drawPath(gem);
  painter.setPen(QPen(QColor(255, 255, 255, 120), 2));
  painter.drawLine(QPointF(48, 12), QPointF(48, 84));
  QFont font;
  font.setPixelSize(34);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(QColor("#fffaf0"));
  painter.drawText(QRect(0, 0, 96, 96), Qt::AlignCenter, QString::fromUtf8(art.glyph));
  return image;
}

QImage banner_image() {
  QImage image(1200, 420, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 1200, 420);
  sky.setColorAt(0, QColor("#2a2521"));
  sky.setColorAt(0.6, QColor("#6b4f3a"));
  sky.setColorAt(1, QColor("#ae7653"));
  painter.fillRect(image.rect(), sky);
  // A rising sun behind a kunai.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 214, 160, 70));
  painter.drawEllipse(QPointF(900, 210), 170, 170);
  QPainterPath kunai;
  kunai.moveTo(700, 330);
  kunai.lineTo(1080, 90);
  kunai.lineTo(1040, 150);
  kunai.lineTo(730, 345);
  kunai.closeSubpath();
  painter.setBrush(QColor("#d7cbbb"));
  painter.drawPath(kunai);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor("#8f6a4d"), 10));
  painter.drawEllipse(QPointF(690, 340), 26, 26);
  QFont title;
  title.setPixelSize(96);
  title.setBold(true);
  painter.setFont(title);
  painter.setPen(QColor("#fffaf0"));
  painter.drawText(QRect(90, 110, 640, 120), Qt::AlignLeft | Qt::AlignVCenter, "Quillet");
  QFont line;
  line.setPixelSize(34);
  painter.setFont(line);
  painter.setPen(QColor(235, 222, 205));
  painter.drawText(QRect(96, 236, 700, 60), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8("忍者对决 · 自动助手"));
  return image;
}

}  // namespace

bool write_home_art(const QString& assets) {
  const std::vector<PackArt> packs = {{"查克拉.png", "查", 0x3f7fd0, 6},
                                      {"速之晶石.png", "速", 0x3fae6a, 4},
                                      {"蚀刻晶片.png", "蚀", 0x8a5cc4, 8},
                                      {"神器精华.png", "神", 0xd09a2f, 5},
                                      {"精炼.png", "炼", 0xc4503f, 7}};
  const QString folder = assets + "/home/packs";
  QDir().mkpath(folder);
  for (const PackArt& art : packs) {
    const QString file = folder + "/" + QString::fromUtf8(art.file);
    if (!pack_image(art).save(file, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", file.toLocal8Bit().constData());
      return false;
    }
  }
  const QString banner = assets + "/home/Quillet.png";
  if (!banner_image().save(banner, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", banner.toLocal8Bit().constData());
    return false;
  }
  return true;
}

}  // namespace quillet::assets
