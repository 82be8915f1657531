#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <optional>

class QApplication;
class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QPushButton;
class QVariantAnimation;

namespace quillet::ui {

// The animated splash shown over the area the main window will take: the
// artwork, the vertical title fading in, then "开始使用". Any click, the
// button, Escape, Space, Return or Enter (or closing it) ends it once.
class StartupSplash : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* TITLE = "Quillet";
  static constexpr const char* kArtwork = "assets/startup/naruto.png";

  explicit StartupSplash(double seconds, QWidget* parent = nullptr,
                         std::optional<QRect> window_geometry = {});

  void start();
  void finish();

  double seconds() const { return seconds_; }
  double time() const { return t_; }
  bool is_closed() const { return closed_; }
  QPushButton* button() const { return button_; }
  double button_opacity() const;
  // The animations the splash runs on; tests set their current time instead
  // of waiting for them.
  QVariantAnimation* timeline() const { return timeline_; }
  QPropertyAnimation* button_fade() const { return fade_; }

 signals:
  void finished();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void step(double t);
  void end_timeline();
  void show_button();
  void layout_button();

  double seconds_;
  double t_ = 0;
  bool closed_ = false;
  std::optional<QRect> window_geometry_;
  QImage artwork_;
  QPushButton* button_ = nullptr;
  QGraphicsOpacityEffect* button_effect_ = nullptr;
  QPropertyAnimation* fade_ = nullptr;
  QVariantAnimation* timeline_ = nullptr;
};

// Shows the splash and, once it has finished, `window`; or `window` at once
// when the splash is off (then nothing is returned). While the splash shows,
// the application does not quit when its last window closes.
StartupSplash* show_startup(QApplication& app, QWidget& window);
// The same with the choice made by the caller.
StartupSplash* show_startup(QApplication& app, QWidget& window, bool enabled, double seconds);

}  // namespace quillet::ui
