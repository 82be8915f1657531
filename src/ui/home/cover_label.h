#pragma once

#include <QPixmap>
#include <QWidget>

#include <optional>

namespace quillet::ui {

// The cover crop: the image scaled (aspect kept) until it covers
// width x height, then the centred rectangle of that size. Nothing for a
// missing image or a size that is not positive.
std::optional<QPixmap> cover_pixmap(const std::optional<QPixmap>& image, int width, int height);

// A guide card's cover: the crop in a rounded frame, or a warm gradient with
// "攻略" while there is no image.
class CoverLabel : public QWidget {
 public:
  explicit CoverLabel(QWidget* parent = nullptr, int radius = 9);

  void set_pixmap(const std::optional<QPixmap>& image);
  bool has_image() const { return image_.has_value(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int radius_;
  std::optional<QPixmap> image_;
  std::optional<QPixmap> crop_;  // image_ cut to the widget's size
};

}  // namespace quillet::ui
