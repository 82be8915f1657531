#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>

namespace quillet::ui {

// Relative luminance and contrast ratio as accessibility guidelines define them.
inline double luminance(const QColor& colour) {
  auto channel = [](int value) {
    const double v = value / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) +
         0.0722 * channel(colour.blue());
}

inline double contrast_ratio(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline int colour_distance(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
         std::abs(a.blue() - b.blue());
}

// What a widget paints, as the window would show it.
inline QImage painted(QWidget* widget) {
  return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The contrast between the lightest and the darkest pixel of an area: high
// where text is drawn in a strong ink, low where everything is faded.
inline double ink_contrast(const QImage& image, QRect area = {}) {
  if (area.isNull())
    area = image.rect();
  area &= image.rect();
  double lightest = 0, darkest = 1;
  QColor light, dark;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const double l = luminance(c);
      if (l >= lightest) {
        lightest = l;
        light = c;
      }
      if (l <= darkest) {
        darkest = l;
        dark = c;
      }
    }
  }
  return contrast_ratio(light, dark);
}

// How many pixels of an area lie within `tolerance` of a colour.
inline int pixels_near(const QImage& image, const QRect& area, const QColor& colour,
                       int tolerance = 30) {
  int count = 0;
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x)
      count += colour_distance(image.pixelColor(x, y), colour) <= tolerance;
  }
  return count;
}

// The colour most pixels of an area have: a panel's background.
inline QColor commonest_colour(const QImage& image, QRect area = {}) {
  if (area.isNull())
    area = image.rect();
  std::map<QRgb, int> counts;
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x)
      ++counts[image.pixel(x, y)];
  }
  auto best = std::max_element(counts.begin(), counts.end(),
                               [](const auto& a, const auto& b) { return a.second < b.second; });
  return best == counts.end() ? QColor() : QColor(best->first);
}

}  // namespace quillet::ui
