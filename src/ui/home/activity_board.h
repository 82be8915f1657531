#pragma once

#include <QDateTime>
#include <QDialog>
#include <QPixmap>

#include <optional>

#include "home/home_records.h"
#include "ui/home/home_board.h"

class QListWidget;
class QScrollArea;

namespace quillet::ui {

class ImageCache;

// "活动攻略速递": the activity-guide images of the repository folder.
class ActivityGuideBoard : public HomeBoard {
  Q_OBJECT

 public:
  explicit ActivityGuideBoard(QWidget* parent = nullptr);

  void set_loading();
  void set_guides(const home::GuideList& items, const QDateTime& updated);
  void set_error();

  QPushButton* refresh_button = nullptr;
  QListWidget* list = nullptr;
  QLabel* status = nullptr;

 signals:
  void refresh_requested();
  void guide_selected(const quillet::home::GuideItem& item);

 private:
  home::GuideList items_;  // the rows' items, by row
  bool failed_ = false;    // this refresh has failed
};

// One guide image, fitted to the window or at its own size.
class ImageViewerDialog : public QDialog {
 public:
  ImageViewerDialog(const home::GuideItem& item, ImageCache& image_cache,
                    QWidget* parent = nullptr);

  void set_fit(bool fit);
  QLabel* image_label = nullptr;
  QScrollArea* scroll = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void show_image();
  bool closed_ = false;
  std::optional<QPixmap> image_;
  bool fit_ = true;
};

}  // namespace quillet::ui
