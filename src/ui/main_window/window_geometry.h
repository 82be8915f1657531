#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace quillet::ui {

enum class WindowMode { kFull, kMinimal };

struct AdaptiveSize {
  QSize minimum;
  QRect geometry;
};

// The window's size and place on a screen's available area. `at_start` is
// the first sizing of the full mode (a little taller than a later switch).
AdaptiveSize adaptive_window_size(const QRect& available, WindowMode mode, bool at_start);

// The resize edge under a point of a w×h window ("topleft" ... "bottom"), or
// empty. `margin` is how close to a border counts.
QString edge_at(const QPoint& point, const QSize& window, int margin = 12);

// The geometry after moving an edge by `delta` from `start`, keeping the
// opposite border fixed and the size at least `minimum`.
QRect resized_geometry(const QString& edge, const QRect& start, const QPoint& delta,
                       const QSize& minimum);

// The device popup's top-left inside the window: beside the rail, its bottom
// level with the menu button's, clamped 8 pixels inside the window.
QPoint device_popup_position(int rail_right, int button_bottom, const QSize& popup,
                             const QSize& window);

// The rail is compact below 190 pixels.
inline bool rail_is_compact(int width) {
  return width < 190;
}

}  // namespace quillet::ui
