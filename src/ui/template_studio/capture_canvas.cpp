#include "ui/template_studio/capture_canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <map>

namespace quillet::ui {

namespace {

// How near the border, in screen pixels, a press grabs it.
constexpr int kGrip = 6;

}  // namespace

CaptureCanvas::CaptureCanvas(QWidget* parent) : QWidget(parent) {
  setObjectName("studioCanvas");
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CaptureCanvas::set_image(const QImage& image) {
  image_ = image;
  found_box_.reset();
  change_selection(selection_);
  resize(sizeHint());
  update();
}

void CaptureCanvas::set_zoom(double zoom) {
  zoom_ = std::clamp(zoom, 0.1, 8.0);
  resize(sizeHint());
  update();
}

QSize CaptureCanvas::sizeHint() const {
  if (image_.isNull())
    return {320, 180};
  return {std::max(1, int(std::lround(image_.width() * zoom_))),
          std::max(1, int(std::lround(image_.height() * zoom_)))};
}

QPoint CaptureCanvas::to_image(const QPoint& widget_point) const {
  return {int(std::floor(widget_point.x() / zoom_)), int(std::floor(widget_point.y() / zoom_))};
}

QRect CaptureCanvas::to_widget(const QRect& image_rect) const {
  const QPoint top_left(int(std::lround(image_rect.x() * zoom_)),
                        int(std::lround(image_rect.y() * zoom_)));
  const QPoint past(int(std::lround((image_rect.x() + image_rect.width()) * zoom_)),
                    int(std::lround((image_rect.y() + image_rect.height()) * zoom_)));
  return {top_left, QSize(past.x() - top_left.x(), past.y() - top_left.y())};
}

QRect CaptureCanvas::clamped(QRect rect) const {
  if (image_.isNull() || rect.isEmpty())
    return rect;
  rect.setWidth(std::min(rect.width(), image_.width()));
  rect.setHeight(std::min(rect.height(), image_.height()));
  rect.moveLeft(std::clamp(rect.x(), 0, image_.width() - rect.width()));
  rect.moveTop(std::clamp(rect.y(), 0, image_.height() - rect.height()));
  return rect;
}

void CaptureCanvas::set_selection(const QRect& selection) {
  change_selection(selection);
}

void CaptureCanvas::change_selection(const QRect& rect) {
  const QRect next = clamped(rect);
  if (next == selection_)
    return;
  selection_ = next;
  update();
  emit selection_changed(selection_);
}

void CaptureCanvas::set_found_box(const std::optional<QRect>& box, bool passed) {
  found_box_ = box;
  found_passed_ = passed;
  update();
}

QString CaptureCanvas::grip_at(const QPoint& point) const {
  if (selection_.isEmpty())
    return {};
  const QRect shown = to_widget(selection_);
  if (!shown.adjusted(-kGrip, -kGrip, kGrip, kGrip).contains(point))
    return {};
  const bool left = std::abs(point.x() - shown.left()) <= kGrip;
  const bool right = std::abs(point.x() - (shown.left() + shown.width())) <= kGrip;
  const bool top = std::abs(point.y() - shown.top()) <= kGrip;
  const bool bottom = std::abs(point.y() - (shown.top() + shown.height())) <= kGrip;
  QString edge = QString(top      ? "top"
                         : bottom ? "bottom"
                                  : "") +
                 (left    ? "left"
                  : right ? "right"
                          : "");
  if (!edge.isEmpty())
    return edge;
  return shown.contains(point) ? "move" : QString();
}

void CaptureCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || image_.isNull())
    return QWidget::mousePressEvent(event);
  grip_ = grip_at(event->pos());
  press_image_ = to_image(event->pos());
  press_selection_ = selection_;
  if (grip_.isEmpty()) {
    // A new rectangle from here to where the pointer goes.
    grip_ = "new";
    change_selection(QRect(press_image_, QSize(1, 1)));
  }
}

void CaptureCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (grip_.isEmpty() || !(event->buttons() & Qt::LeftButton)) {
    const QString over = grip_at(event->pos());
    static const std::map<QString, Qt::CursorShape> shapes{
        {"move", Qt::SizeAllCursor},          {"left", Qt::SizeHorCursor},
        {"right", Qt::SizeHorCursor},         {"top", Qt::SizeVerCursor},
        {"bottom", Qt::SizeVerCursor},        {"topleft", Qt::SizeFDiagCursor},
        {"bottomright", Qt::SizeFDiagCursor}, {"topright", Qt::SizeBDiagCursor},
        {"bottomleft", Qt::SizeBDiagCursor}};
    auto found = shapes.find(over);
    setCursor(found == shapes.end() ? Qt::CrossCursor : found->second);
    return QWidget::mouseMoveEvent(event);
  }
  const QPoint at = to_image(event->pos());
  const QPoint delta = at - press_image_;
  if (grip_ == "move") {
    change_selection(press_selection_.translated(delta));
    return;
  }
  if (grip_ == "new") {
    const QPoint from(std::clamp(press_image_.x(), 0, image_.width() - 1),
                      std::clamp(press_image_.y(), 0, image_.height() - 1));
    const QPoint to(std::clamp(at.x(), 0, image_.width()), std::clamp(at.y(), 0, image_.height()));
    const int left = std::min(from.x(), to.x()), top = std::min(from.y(), to.y());
    change_selection(QRect(left, top, std::max(1, std::abs(to.x() - from.x())),
                           std::max(1, std::abs(to.y() - from.y()))));
    return;
  }
  // Edges move by the pointer; the opposite border stays, and a rectangle
  // never turns inside out (at least one pixel each way).
  int left = press_selection_.left();
  int top = press_selection_.top();
  int right = press_selection_.left() + press_selection_.width();
  int bottom = press_selection_.top() + press_selection_.height();
  if (grip_.contains("left"))
    left = std::min(left + delta.x(), right - 1);
  if (grip_.contains("right"))
    right = std::max(right + delta.x(), left + 1);
  if (grip_.contains("top"))
    top = std::min(top + delta.y(), bottom - 1);
  if (grip_.contains("bottom"))
    bottom = std::max(bottom + delta.y(), top + 1);
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, image_.width());
  bottom = std::min(bottom, image_.height());
  change_selection(QRect(left, top, std::max(1, right - left), std::max(1, bottom - top)));
}

void CaptureCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    grip_.clear();
  QWidget::mouseReleaseEvent(event);
}

void CaptureCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor("#2b2521"));
  if (image_.isNull()) {
    painter.setPen(QColor("#b8a999"));
    painter.drawText(rect().adjusted(16, 0, -16, 0), Qt::AlignCenter | Qt::TextWordWrap,
                     "暂无截图：点击“刷新截图”或“打开图片”");
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 1.0);
  painter.drawImage(QRect(QPoint(0, 0), sizeHint()), image_);
  if (found_box_) {
    painter.setPen(QPen(QColor(found_passed_ ? "#3e8a69" : "#c2412d"), 2, Qt::DashLine));
    painter.drawRect(to_widget(*found_box_).adjusted(0, 0, -1, -1));
  }
  if (!selection_.isEmpty()) {
    const QRect shown = to_widget(selection_).adjusted(0, 0, -1, -1);
    painter.setPen(QPen(QColor("#fffaf0"), 1));
    painter.drawRect(shown.adjusted(-1, -1, 1, 1));
    painter.setPen(QPen(QColor("#c2412d"), 2));
    painter.drawRect(shown);
    painter.setBrush(QColor("#c2412d"));
    painter.setPen(Qt::NoPen);
    for (const QPoint& corner :
         {shown.topLeft(), shown.topRight(), shown.bottomLeft(), shown.bottomRight()})
      painter.drawRect(QRect(corner - QPoint(3, 3), QSize(7, 7)));
  }
}

}  // namespace quillet::ui
