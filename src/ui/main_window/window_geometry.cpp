#include "ui/main_window/window_geometry.h"

#include <algorithm>
#include <cmath>

namespace quillet::ui {

AdaptiveSize adaptive_window_size(const QRect& available, WindowMode mode, bool at_start) {
  const int w = available.width();
  const int h = available.height();
  const bool full = mode == WindowMode::kFull;
  const int min_width =
      full ? std::max(900, std::min(1024, w - 40)) : std::max(680, std::min(720, w - 40));
  const int min_height =
      full ? std::max(640, std::min(720, h - 40)) : std::max(480, std::min(560, h - 40));
  int width = static_cast<int>(std::trunc(w * (full ? 0.86 : 0.62)));
  int height = static_cast<int>(std::trunc(h * (full ? (at_start ? 0.88 : 0.86) : 0.62)));
  width = std::max(std::min(width, full ? 1480 : 1080), min_width);
  height = std::max(std::min(height, full ? 940 : 820), min_height);
  width = std::min(width, w - 40);
  height = std::min(height, h - 60);
  const int x = available.x() + (w - width) / 2;
  const int y = available.y() + (h - height) / 2;
  return {QSize(min_width, min_height), QRect(x, y, width, height)};
}

QString edge_at(const QPoint& point, const QSize& window, int margin) {
  const bool left = point.x() <= margin;
  const bool right = point.x() >= window.width() - margin;
  const bool top = point.y() <= margin;
  const bool bottom = point.y() >= window.height() - margin;
  if (top && left)
    return "topleft";
  if (top && right)
    return "topright";
  if (bottom && left)
    return "bottomleft";
  if (bottom && right)
    return "bottomright";
  if (left)
    return "left";
  if (right)
    return "right";
  if (top)
    return "top";
  if (bottom)
    return "bottom";
  return {};
}

QRect resized_geometry(const QString& edge, const QRect& start, const QPoint& delta,
                       const QSize& minimum) {
  int x = start.x(), y = start.y(), width = start.width(), height = start.height();
  if (edge.contains("left")) {
    width = std::max(minimum.width(), start.width() - delta.x());
    x = start.x() + (start.width() - width);
  } else if (edge.contains("right")) {
    width = std::max(minimum.width(), start.width() + delta.x());
  }
  if (edge.contains("top")) {
    height = std::max(minimum.height(), start.height() - delta.y());
    y = start.y() + (start.height() - height);
  } else if (edge.contains("bottom")) {
    height = std::max(minimum.height(), start.height() + delta.y());
  }
  return QRect(x, y, width, height);
}

QPoint device_popup_position(int rail_right, int button_bottom, const QSize& popup,
                             const QSize& window) {
  int x = rail_right + 10;
  int y = button_bottom - popup.height();
  // The lower bound wins when the window is too small for the popup.
  x = std::max(8, std::min(x, window.width() - popup.width() - 8));
  y = std::max(8, std::min(y, window.height() - popup.height() - 8));
  return QPoint(x, y);
}

}  // namespace quillet::ui
