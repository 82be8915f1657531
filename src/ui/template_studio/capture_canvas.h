#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <optional>

namespace quillet::ui {

// The capture at a zoom, with the selection rectangle and the box a match
// test found drawn over it. The selection is in the capture's pixels; a
// press inside it moves it, a press on its border or corner resizes it, a
// press elsewhere draws a new one. It never leaves the capture.
class CaptureCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit CaptureCanvas(QWidget* parent = nullptr);

  void set_image(const QImage& image);
  const QImage& image() const { return image_; }
  void set_zoom(double zoom);
  double zoom() const { return zoom_; }
  // The selection, clamped into the capture; an empty rectangle hides it.
  void set_selection(const QRect& selection);
  QRect selection() const { return selection_; }
  // The box the last match test found, drawn in green (passed) or red.
  void set_found_box(const std::optional<QRect>& box, bool passed);
  std::optional<QRect> found_box() const { return found_box_; }

  QSize sizeHint() const override;
  // Capture pixels under a point of the widget, and back.
  QPoint to_image(const QPoint& widget_point) const;
  QRect to_widget(const QRect& image_rect) const;

 signals:
  void selection_changed(const QRect& selection);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // Which part of the selection a widget point grabs: "move", an edge
  // ("left", "topright", ...) or "" for none.
  QString grip_at(const QPoint& widget_point) const;
  QRect clamped(QRect rect) const;
  void change_selection(const QRect& rect);

  QImage image_;
  double zoom_ = 1.0;
  QRect selection_;
  std::optional<QRect> found_box_;
  bool found_passed_ = false;
  QString grip_;  // what the press grabbed; "new" draws a new rectangle
  QPoint press_image_;
  QRect press_selection_;
};

}  // namespace quillet::ui
