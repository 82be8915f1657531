#pragma once

#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

class QToolButton;

namespace quillet::ui {

class ImageCache;

// The program's own slide, shown first in every carousel.
inline constexpr const char* QLT_BANNER_PATH = "assets/home/Quillet.png";

// The carousel's slides: the program's own slide, then up to three distinct
// video-platform slides of `banners` (a list of slide maps), in their order.
nlohmann::json fixed_banners(const nlohmann::json& banners);

// The rotating banner at the top of the home page: one slide at a time,
// advancing every 6.5 s unless the pointer rests on it, with arrows and dots.
class Carousel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kIntervalMs = 6500;
  static constexpr int kDotPitch = 16;

  explicit Carousel(ImageCache* image_cache, QWidget* parent = nullptr);

  void set_slides(const nlohmann::json& slides);
  void set_current(int index);
  nlohmann::json current_slide() const;
  void next_slide();
  void prev_slide();

  int current_index() const { return index_; }
  int slide_count() const { return static_cast<int>(slides_.size()); }
  bool has_image(int index) const;
  bool rotating() const { return timer_.isActive(); }
  // The centre of dot `index` in widget coordinates (where it is painted).
  QPoint dot_centre(int index) const;

 signals:
  // A click outside the dots: the current slide's link (opened by the page).
  void link_activated(const QString& url);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void load_image(int index, std::vector<QString> sources, size_t next, int generation);
  void restart_timer();
  void place_arrows();
  // The dot under a point, or nothing when the point is on no dot.
  std::optional<int> dot_at(const QPoint& point) const;
  void paint_overlay(QPainter& painter, const QRect& area, const nlohmann::json& slide);

  ImageCache* image_cache_;
  std::vector<nlohmann::json> slides_;
  std::vector<std::optional<QPixmap>> images_;
  int index_ = 0;
  int generation_ = 0;
  QTimer timer_;
  QToolButton* prev_button_;
  QToolButton* next_button_;
};

}  // namespace quillet::ui
