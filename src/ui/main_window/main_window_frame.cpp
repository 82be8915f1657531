// The frame: title bar, about panel, maximizing, moving and resizing.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "config/remote_locations.h"
#include "ui/about_panel.h"
#include "ui/main_window/main_window.h"

namespace quillet::ui {

namespace {

QPushButton* quiet_button(const QString& text, const QString& tip, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName("titleQuietButton");
  button->setToolTip(tip);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QPushButton* window_button(const QString& text, const QString& tip, const QString& name,
                           QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setToolTip(tip);
  button->setFixedSize(34, 28);
  return button;
}

// Presses on controls of the title bar reach the controls; the rest drags.
bool is_control(const QWidget* widget, bool include_other_buttons) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (qobject_cast<const QPushButton*>(w) || qobject_cast<const QComboBox*>(w) ||
        qobject_cast<const QLineEdit*>(w)) {
      return true;
    }
    if (include_other_buttons && qobject_cast<const QAbstractButton*>(w))
      return true;
    if (w->isWindow())
      break;
  }
  return false;
}

}  // namespace

QWidget* MainWindow::build_title_bar() {
  title_bar = new QWidget(this);
  title_bar->setObjectName("titleBar");
  title_bar->setAttribute(Qt::WA_StyledBackground, true);
  title_bar->setFixedHeight(50);
  auto* row = new QHBoxLayout(title_bar);
  row->setContentsMargins(16, 0, 12, 0);
  row->setSpacing(10);

  auto* mark = new QLabel("忍", title_bar);
  mark->setObjectName("brandMark");
  mark->setFixedSize(26, 26);
  mark->setAlignment(Qt::AlignCenter);
  row->addWidget(mark);
  auto* brand = new QVBoxLayout();
  brand->setSpacing(0);
  brand_title = new QLabel("Quillet", title_bar);
  brand_title->setObjectName("brandTitle");
  auto* caption = new QLabel(QString(kGameName) + " · 自动化工作台", title_bar);
  caption->setObjectName("brandCaption");
  brand->addWidget(brand_title);
  brand->addWidget(caption);
  row->addLayout(brand);
  row->addSpacing(8);
  auto* version = new QLabel(current_version(), title_bar);
  version->setObjectName("versionPill");
  version->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Drawn by the style, not filled as a plain rectangle: its corners are round.
  version->setAttribute(Qt::WA_StyledBackground, true);
  row->addWidget(version, 0, Qt::AlignVCenter);
  row->addSpacing(8);

  about_toggle = new QToolButton(title_bar);
  about_toggle->setObjectName("aboutToggle");
  about_toggle->setText("关于Quill  ▾");
  about_toggle->setIcon(icons_.icon("headband", IconSet::kDefaultColour, 20));
  about_toggle->setIconSize(QSize(18, 18));
  about_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  about_toggle->setCursor(Qt::PointingHandCursor);
  connect(about_toggle, &QToolButton::clicked, this, &MainWindow::toggle_about);
  row->addWidget(about_toggle);
  row->addStretch(1);

  auto* mode_label = new QLabel("界面", title_bar);
  mode_label->setObjectName("titleLabel");
  ui_mode_combo = new QComboBox(title_bar);
  ui_mode_combo->setObjectName("titleCombo");
  ui_mode_combo->setFixedWidth(96);
  ui_mode_combo->addItems({"完整模式", "极简模式"});
  ui_mode_combo->setToolTip("极简模式只保留运行控制与日志，适合长时间挂机");
  connect(ui_mode_combo, &QComboBox::currentTextChanged, this, &MainWindow::on_ui_mode_changed);
  row->addWidget(mode_label);
  row->addWidget(ui_mode_combo);
  row->addSpacing(6);

  repo_button = quiet_button("Gitee", "打开Quillet Gitee 仓库", title_bar);
  connect(repo_button, &QPushButton::clicked, this, [] {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(remote_locations().repo_url())));
  });
  manual_button = quiet_button("说明书", "打开Quillet在线说明书", title_bar);
  connect(manual_button, &QPushButton::clicked, this, &MainWindow::open_manual);
  update_button = quiet_button("检查更新", "检查更新", title_bar);
  update_dot = new QLabel("●", update_button);
  update_dot->setObjectName("updateDot");
  update_dot->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  update_dot->hide();
  for (auto* button : {repo_button, manual_button, update_button})
    row->addWidget(button);
  row->addSpacing(8);

  minimize_button = window_button("—", "最小化", "titleBarButton", title_bar);
  maximize_button = window_button("▢", "最大化", "titleBarButton", title_bar);
  close_button = window_button("✕", "关闭", "closeButton", title_bar);
  connect(minimize_button, &QPushButton::clicked, this, &QWidget::showMinimized);
  connect(maximize_button, &QPushButton::clicked, this, &MainWindow::toggle_maximize);
  connect(close_button, &QPushButton::clicked, this, &QWidget::close);
  for (auto* button : {minimize_button, maximize_button, close_button})
    row->addWidget(button);
  return title_bar;
}

QWidget* MainWindow::build_about_panel() {
  auto* panel = new AboutPanel(this);
  connect(panel, &AboutPanel::state_changed, this,
          [this](bool opened) { about_toggle->setText(opened ? "关于Quill  ▴" : "关于Quill  ▾"); });
  return panel;
}

void MainWindow::toggle_about() {
  if (auto* panel = qobject_cast<AboutPanel*>(about_panel))
    panel->toggle();
}

void MainWindow::open_manual() {
  QDesktopServices::openUrl(QUrl(QString::fromStdString(services_.manual_url)));
}

void MainWindow::toggle_maximize() {
  if (!maximized_) {
    normal_geometry_ = geometry();
    setGeometry(services_.available_area());
    maximized_ = true;
    maximize_button->setText("❐");
    maximize_button->setToolTip("还原");
  } else {
    if (normal_geometry_)
      setGeometry(*normal_geometry_);
    maximized_ = false;
    maximize_button->setText("▢");
    maximize_button->setToolTip("最大化");
  }
}

void MainWindow::_style_msg_box(QMessageBox* box, int width) {
  if (!box)
    return;
  box->setStyleSheet(
      QString(
          "QMessageBox { background: #fffaf0; min-width: %1px; }"
          "QMessageBox QLabel { color: #342d28; font-size: 10pt; min-width: 320px; }"
          "QMessageBox QPushButton { min-width: 80px; padding: 6px 16px; border: 1px solid #d9c9b2;"
          " border-radius: 6px; background: #fffaf0; color: #342d28; font-weight: 600; }"
          "QMessageBox QPushButton:hover { background: #f7efe2; border-color: #c9b69b; }"
          "QMessageBox QPushButton:default { background: #342d28; border-color: #342d28;"
          " color: #fffaf0; }"
          "QMessageBox QPushButton:default:hover { background: #7d4b38; border-color: #7d4b38; }")
          .arg(width));
  box->setMinimumWidth(width);
}

bool MainWindow::in_title_bar(const QPoint& global) const {
  return title_bar &&
         QRect(title_bar->mapToGlobal(QPoint(0, 0)), title_bar->size()).contains(global);
}

void MainWindow::set_edge_cursor(const QString& edge) {
  static const std::map<QString, Qt::CursorShape> shapes{
      {"left", Qt::SizeHorCursor},       {"right", Qt::SizeHorCursor},
      {"top", Qt::SizeVerCursor},        {"bottom", Qt::SizeVerCursor},
      {"topleft", Qt::SizeFDiagCursor},  {"bottomright", Qt::SizeFDiagCursor},
      {"topright", Qt::SizeBDiagCursor}, {"bottomleft", Qt::SizeBDiagCursor},
  };
  // One override at most, replaced rather than stacked.
  if (edge.isEmpty()) {
    if (cursor_overridden_) {
      QApplication::restoreOverrideCursor();
      cursor_overridden_ = false;
    }
    return;
  }
  if (cursor_overridden_) {
    QApplication::changeOverrideCursor(shapes.at(edge));
  } else {
    QApplication::setOverrideCursor(shapes.at(edge));
    cursor_overridden_ = true;
  }
}

bool MainWindow::press(const QPoint& global, QWidget* target, bool title) {
  const QString edge = edge_at(mapFromGlobal(global), size(), kResizeMargin);
  if (!maximized_ && !edge.isEmpty()) {
    resizing_ = true;
    resize_edge_ = edge;
    resize_start_geometry_ = geometry();
    resize_start_position_ = global;
    return true;
  }
  if (title && !is_control(target, true)) {
    drag_offset_ = global - frameGeometry().topLeft();
    return true;
  }
  return false;
}

bool MainWindow::move_pointer(const QPoint& global, Qt::MouseButtons buttons) {
  const bool left = buttons & Qt::LeftButton;
  if (resizing_ && left) {
    setGeometry(resized_geometry(resize_edge_, resize_start_geometry_,
                                 global - resize_start_position_, minimumSize()));
    return true;
  }
  if (drag_offset_ && left) {
    if (maximized_) {
      toggle_maximize();
      drag_offset_ = global - frameGeometry().topLeft();
    }
    move(global - *drag_offset_);
    return true;
  }
  if (!maximized_ && !left && frameGeometry().contains(global)) {
    const QString edge = edge_at(mapFromGlobal(global), size(), kResizeMargin);
    set_edge_cursor(edge);
    return !edge.isEmpty();
  }
  set_edge_cursor({});
  return false;
}

void MainWindow::release() {
  drag_offset_.reset();
  resizing_ = false;
  resize_edge_.clear();
  set_edge_cursor({});
}

bool MainWindow::double_click(QWidget* target, bool title) {
  if (!title || is_control(target, false))
    return false;
  toggle_maximize();
  return true;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == update_button && event->type() == QEvent::Resize) {
    QTimer::singleShot(0, this, &MainWindow::_position_update_dot);
  }
  if (event->type() == QEvent::WindowDeactivate && watched == this && popup_open_)
    _close_device_popup();
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this)
    return QMainWindow::eventFilter(watched, event);
  auto* pointer = dynamic_cast<QMouseEvent*>(event);  // most events that pass are not
  switch (pointer ? event->type() : QEvent::None) {
    case QEvent::MouseButtonPress:
      if (popup_open_ && !device_popup->isAncestorOf(widget) && widget != device_popup &&
          widget != device_menu_button) {
        _close_device_popup();
      }
      if (pointer->button() == Qt::LeftButton)
        return press(pointer->globalPos(), widget, in_title_bar(pointer->globalPos()));
      break;
    case QEvent::MouseMove:
      if (isActiveWindow() || underMouse() || resizing_ || drag_offset_)
        return move_pointer(pointer->globalPos(), pointer->buttons());
      break;
    case QEvent::MouseButtonRelease:
      if (pointer->button() == Qt::LeftButton)
        release();
      break;
    case QEvent::MouseButtonDblClick:
      if (pointer->button() == Qt::LeftButton)
        return double_click(widget, in_title_bar(pointer->globalPos()));
      break;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

// Events that reach the window itself: the title bar is its top 54 pixels.
void MainWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const int title_height = title_bar ? title_bar->height() + 4 : 52;
    if (press(event->globalPos(), this, event->pos().y() < title_height))
      return;
  }
  QMainWindow::mousePressEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  if (!move_pointer(event->globalPos(), event->buttons()))
    QMainWindow::mouseMoveEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    release();
  QMainWindow::mouseReleaseEvent(event);
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  const int title_height = title_bar ? title_bar->height() + 4 : 52;
  if (event->button() == Qt::LeftButton && event->pos().y() < title_height &&
      double_click(this, true)) {
    return;
  }
  QMainWindow::mouseDoubleClickEvent(event);
}

}  // namespace quillet::ui
