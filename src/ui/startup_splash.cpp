#include "ui/startup_splash.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVariantAnimation>
#include <algorithm>
#include <exception>

#include "config/startup_setting.h"
#include "platform/print_sink.h"
#include "ui/startup_splash_frame.h"
#include "utils/resource_path.h"

namespace quillet::ui {

namespace {

QFont title_font(int pixels) {
  QFont font;
  // Any Kai-style brush face stands in where the first is not installed.
  font.setFamilies({"STKaiti", "KaiTi", "AR PL UKai CN", "AR PL UKai TW"});
  font.setPixelSize(pixels);
  return font;
}

QFont interface_font() {
  QFont font;
  font.setFamilies({"Microsoft YaHei UI", "Microsoft YaHei", "WenQuanYi Micro Hei"});
  return font;
}

constexpr const char* kButtonSheet =
    "QPushButton { color: #23342b; background: rgba(255, 255, 255, 0.78);"
    " border: 1px solid rgba(38, 56, 47, 0.55); border-radius: 21px; padding: 10px 34px; }"
    "QPushButton:hover { background: rgba(255, 255, 255, 0.88); }"
    "QPushButton:pressed { background: rgba(233, 240, 233, 0.95); }";

}  // namespace

StartupSplash::StartupSplash(double seconds, QWidget* parent, std::optional<QRect> window_geometry)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      seconds_(std::clamp(seconds, kStartupMinimumSeconds, kStartupMaximumSeconds)),
      window_geometry_(window_geometry),
      artwork_(QString::fromStdString(get_resource_path(kArtwork))) {
  setWindowTitle(TITLE);
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::ArrowCursor);

  button_ = new QPushButton("开始使用", this);
  button_->setCursor(Qt::PointingHandCursor);
  button_->setFocusPolicy(Qt::NoFocus);
  QFont font = interface_font();
  font.setPixelSize(15);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 4);
  button_->setFont(font);
  button_->setStyleSheet(kButtonSheet);
  button_effect_ = new QGraphicsOpacityEffect(button_);
  button_effect_->setOpacity(0);
  button_->setGraphicsEffect(button_effect_);
  button_->hide();
  connect(button_, &QPushButton::clicked, this, &StartupSplash::finish);

  fade_ = new QPropertyAnimation(button_effect_, "opacity", this);
  fade_->setDuration(splash::button_fade_ms());
  fade_->setStartValue(0.0);
  fade_->setEndValue(1.0);
  fade_->setEasingCurve(QEasingCurve::OutCubic);

  timeline_ = new QVariantAnimation(this);
  timeline_->setStartValue(0.0);
  timeline_->setEndValue(seconds_);
  timeline_->setDuration(static_cast<int>(seconds_ * 1000));
  timeline_->setEasingCurve(QEasingCurve::Linear);
  // The linear value is the elapsed time; read in whole milliseconds it stays
  // exact, so a phase starts at its own millisecond.
  connect(timeline_, &QVariantAnimation::valueChanged, this,
          [this] { step(timeline_->currentTime() / 1000.0); });
  connect(timeline_, &QAbstractAnimation::finished, this, &StartupSplash::end_timeline);
}

double StartupSplash::button_opacity() const {
  return button_effect_->opacity();
}

void StartupSplash::start() {
  if (window_geometry_) {
    setGeometry(*window_geometry_);
    show();
  } else {
    showFullScreen();
  }
  layout_button();
  raise();
  activateWindow();
  setFocus();
  timeline_->start();
}

void StartupSplash::finish() {
  if (closed_)
    return;
  closed_ = true;
  timeline_->stop();
  fade_->stop();
  hide();
  emit finished();
  deleteLater();
}

void StartupSplash::step(double t) {
  if (closed_)
    return;
  t_ = t;
  if (t >= splash::T_BUTTON_START && button_->isHidden()) {
    show_button();
    fade_->start();
  }
  update();
}

void StartupSplash::end_timeline() {
  t_ = seconds_;
  if (button_->isHidden())
    show_button();
  // A fade still under way would pull the button back below full opacity.
  fade_->stop();
  button_effect_->setOpacity(1);
  update();
}

void StartupSplash::show_button() {
  button_->show();
  button_->raise();
  layout_button();
}

void StartupSplash::layout_button() {
  button_->adjustSize();
  const QSize size = button_->sizeHint();
  button_->setGeometry((width() - size.width()) / 2, splash::button_top(height()), size.width(),
                       size.height());
}

void StartupSplash::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layout_button();
}

void StartupSplash::mousePressEvent(QMouseEvent* event) {
  event->accept();
  finish();
}

void StartupSplash::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();
      finish();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

// Closing the splash (Alt+F4, the window system) ends it like any dismissal,
// so that the main window comes up instead of the process lingering unseen.
void StartupSplash::closeEvent(QCloseEvent* event) {
  event->accept();
  finish();
}

void StartupSplash::paintEvent(QPaintEvent*) {
  const int w = width();
  const int h = height();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::TextAntialiasing);

  QLinearGradient background(0, 0, 0.35 * w, h);
  background.setColorAt(0, QColor("#f8f2e6"));
  background.setColorAt(1, QColor("#eceee6"));
  painter.fillRect(rect(), background);

  if (!artwork_.isNull() && w > 0 && h > 0) {
    const double scale = std::max(double(w) / artwork_.width(), double(h) / artwork_.height());
    const QSizeF source(w / scale, h / scale);
    const QRectF from((artwork_.width() - source.width()) / 2,
                      (artwork_.height() - source.height()) / 2, source.width(), source.height());
    painter.drawImage(QRectF(rect()), artwork_, from);
  }

  const double appear = splash::title_appear(t_);
  if (appear > 0) {
    const QString title = QString::fromUtf8(TITLE);
    const splash::TitleLayout layout = splash::title_layout(w, h, title.size());
    painter.setFont(title_font(layout.font_size));
    for (int i = 0; i < title.size(); ++i) {
      const double cue = splash::character_cue(appear, i);
      if (cue <= 0)
        continue;
      QColor ink(38, 56, 47);
      ink.setAlphaF(0.92 * cue);
      painter.setPen(ink);
      painter.drawText(layout.character_rect(i), Qt::AlignCenter, title.mid(i, 1));
    }
    painter.setPen(QPen(QColor(40, 58, 49, splash::stroke_alpha(appear)), 1.2));
    painter.drawLine(QPointF(layout.x, layout.top - 0.95 * layout.font_size),
                     QPointF(layout.x, layout.top - 2.05 * layout.font_size));
    const double seal = splash::seal_level(appear);
    if (seal > 0) {
      const QColor red(176, 62, 48, static_cast<int>(200 * seal));
      painter.setPen(QPen(red, 1.6));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(layout.seal_rect());
      painter.setFont(title_font(layout.seal_font_size()));
      painter.drawText(layout.seal_rect(), Qt::AlignCenter, "忍");
    }
  }

  const int hint = splash::hint_alpha(t_);
  if (hint > 0) {
    QFont font = interface_font();
    font.setPointSize(9);
    painter.setFont(font);
    painter.setPen(QColor(90, 104, 94, hint));
    painter.drawText(splash::hint_rect(w, h), Qt::AlignRight | Qt::AlignVCenter,
                     "点击任意处也可进入 · Esc");
  }
}

StartupSplash* show_startup(QApplication& app, QWidget& window) {
  return show_startup(app, window, startup_enabled(), startup_seconds());
}

StartupSplash* show_startup(QApplication& app, QWidget& window, bool enabled, double seconds) {
  if (!enabled) {
    window.show();
    return nullptr;
  }
  const bool quit_on_last = app.quitOnLastWindowClosed();
  StartupSplash* splash = nullptr;
  try {
    splash = new StartupSplash(seconds, nullptr, window.geometry());
    app.setQuitOnLastWindowClosed(false);
    QObject::connect(splash, &StartupSplash::finished, &window, [&app, &window, quit_on_last] {
      window.show();
      app.setQuitOnLastWindowClosed(quit_on_last);
    });
    splash->start();
    return splash;
  } catch (const std::exception& error) {
    print(std::string("开屏页加载失败，直接进入主界面: ") + error.what());
    delete splash;
    app.setQuitOnLastWindowClosed(quit_on_last);
    window.show();
    return nullptr;
  }
}

}  // namespace quillet::ui
