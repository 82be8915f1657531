// The side rail: navigation, the start-up toggle, the device panel, the
// compact width and the device popup.
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/print_sink.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/navigation.h"
#include "ui/main_window/status_lamp.h"
#include "ui/style/widget_state.h"

namespace quillet::ui {

namespace {

QLabel* rail_section(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName("railSection");
  return label;
}

QPushButton* rail_button(const QString& text, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace

QFrame* MainWindow::build_side_rail() {
  side_rail = new QFrame(this);
  side_rail->setObjectName("sideRail");
  side_rail->setAttribute(Qt::WA_StyledBackground, true);
  side_rail->setMinimumWidth(84);
  side_rail->setMaximumWidth(360);
  rail_layout_ = new QVBoxLayout(side_rail);
  rail_layout_->setContentsMargins(18, 16, 18, 16);
  rail_layout_->setSpacing(0);

  // The navigation scrolls when the window is too short for it, so that the
  // start-up toggle and the device panel below keep their full size.
  nav_scroll_ = new QScrollArea(side_rail);
  nav_scroll_->setObjectName("railScroll");
  nav_scroll_->setFrameShape(QFrame::NoFrame);
  nav_scroll_->setWidgetResizable(true);
  nav_scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  nav_scroll_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  auto* nav = new QWidget(nav_scroll_);
  nav->setObjectName("railNav");
  auto* nav_column = new QVBoxLayout(nav);
  nav_column->setContentsMargins(0, 0, 0, 0);
  nav_column->setSpacing(0);
  int index = 0;
  bool first = true;
  for (const NavSection& section : Navigation::sections()) {
    if (!first)
      nav_column->addSpacing(14);
    first = false;
    auto* label = rail_section(section.label, nav);
    rail_labels_.push_back(label);
    nav_column->addWidget(label);
    nav_column->addSpacing(6);
    for (const QString& name : section.functions) {
      auto* button = new QToolButton(nav);
      button->setObjectName("navItem");
      button->setText(name);
      button->setToolTip(name);
      button->setProperty("navName", name);
      button->setCheckable(true);
      button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
      button->setIcon(icons_.icon(Navigation::icon_for(name), IconSet::kDefaultColour, 22));
      button->setIconSize(QSize(20, 20));
      button->setCursor(Qt::PointingHandCursor);
      button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      connect(button, &QToolButton::clicked, this, [this, index] { select_function(index); });
      nav_buttons.push_back(button);
      nav_column->addWidget(button);
      ++index;
    }
  }
  nav_column->addStretch(1);
  nav_scroll_->setWidget(nav);
  // At least one navigation button stays in view.
  nav_scroll_->setMinimumHeight(nav_buttons.front()->sizeHint().height());
  rail_layout_->addWidget(nav_scroll_, 1);
  rail_layout_->addSpacing(10);

  startup_toggle = new QToolButton(side_rail);
  startup_toggle->setObjectName("startupToggle");
  startup_toggle->setCheckable(true);
  startup_toggle->setChecked(true);
  startup_toggle->setIcon(icons_.icon("play", IconSet::kDefaultColour, 22));
  startup_toggle->setIconSize(QSize(20, 20));
  startup_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  startup_toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  update_startup_toggle_text();
  connect(startup_toggle, &QToolButton::toggled, this, &MainWindow::on_startup_toggled);
  connect(startup_toggle, &QToolButton::clicked, this, [this] { _close_device_popup(); });
  rail_layout_->addWidget(startup_toggle);
  rail_layout_->addSpacing(6);

  device_menu_button = new QToolButton(side_rail);
  device_menu_button->setObjectName("deviceMenu");
  device_menu_button->setText("☰");
  device_menu_button->setFixedSize(42, 34);
  device_menu_button->setToolTip("设备连接");
  device_menu_button->hide();
  connect(device_menu_button, &QToolButton::clicked, this, &MainWindow::_toggle_device_popup);
  rail_layout_->addWidget(device_menu_button, 0, Qt::AlignHCenter);

  device_panel = build_device_panel();
  rail_layout_->addWidget(device_panel);
  device_popup = build_device_popup();
  return side_rail;
}

QWidget* MainWindow::build_device_panel() {
  auto* panel = new QWidget(side_rail);
  // Never squeezed: the navigation above gives up its height first.
  panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* divider = new QFrame(panel);
  divider->setObjectName("railDivider");
  divider->setFixedHeight(1);
  column->addWidget(divider);
  column->addSpacing(14);
  device_section_label = rail_section("设备连接", panel);
  column->addWidget(device_section_label);
  column->addSpacing(8);

  auto* devices = new QHBoxLayout();
  device_combo = new QComboBox(panel);
  device_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(device_combo, &QComboBox::currentTextChanged, this,
          [this](const QString&) { _refresh_status_lamps(); });
  refresh_button = rail_button("刷新", "railButton", panel);
  refresh_button->setFixedWidth(52);
  refresh_button->setToolTip("重新枚举已连接的模拟器");
  connect(refresh_button, &QPushButton::clicked, this, &MainWindow::update_device_list);
  devices->addWidget(device_combo);
  devices->addWidget(refresh_button);
  column->addLayout(devices);
  column->addSpacing(10);

  auto* path_label = new QLabel("ADB 路径", panel);
  path_label->setObjectName("railLabel");
  column->addWidget(path_label);
  column->addSpacing(4);
  auto* path_row = new QHBoxLayout();
  adb_path_input = new QLineEdit("adb", panel);
  adb_path_input->setPlaceholderText("adb 或完整路径");
  browse_button = rail_button("…", "railButton", panel);
  browse_button->setFixedWidth(30);
  browse_button->setToolTip("浏览选择 adb.exe");
  connect(browse_button, &QPushButton::clicked, this, &MainWindow::browse_adb_path);
  path_row->addWidget(adb_path_input);
  path_row->addWidget(browse_button);
  column->addLayout(path_row);
  column->addSpacing(6);
  validate_button = rail_button("验证路径", "railPrimary", panel);
  connect(validate_button, &QPushButton::clicked, this, &MainWindow::validate_adb_path);
  column->addWidget(validate_button);
  column->addSpacing(6);
  auto* tools_row = new QHBoxLayout();
  tools_row->setSpacing(6);
  game_button = rail_button("游戏设置", "railButton", panel);
  game_button->setToolTip("游戏包名与启动页：看门狗用它们重启退出或卡住的游戏");
  connect(game_button, &QPushButton::clicked, this, &MainWindow::edit_game_identity);
  report_button = rail_button("导出问题报告", "railButton", panel);
  report_button->setToolTip("日志、错误记录、去除密码的配置、版本与设备信息打包为一个 zip");
  connect(report_button, &QPushButton::clicked, this, &MainWindow::export_bug_report);
  tools_row->addWidget(game_button);
  tools_row->addWidget(report_button, 1);
  column->addLayout(tools_row);
  column->addSpacing(12);

  auto* status_box = new QFrame(panel);
  status_box->setObjectName("railStatusBox");
  status_box->setAttribute(Qt::WA_StyledBackground, true);
  auto* lamps = new QVBoxLayout(status_box);
  lamps->setContentsMargins(10, 8, 10, 8);
  lamps->setSpacing(5);
  device_lamp = new StatusLamp("设备", status_box);
  adb_lamp = new StatusLamp("ADB", status_box);
  lamps->addWidget(device_lamp);
  lamps->addWidget(adb_lamp);
  column->addWidget(status_box);
  column->addSpacing(4);
  return panel;
}

QFrame* MainWindow::build_device_popup() {
  auto* popup = new QFrame(this);
  popup->setObjectName("devicePopup");
  popup->setAttribute(Qt::WA_StyledBackground, true);
  popup->setFixedWidth(292);
  popup_layout_ = new QVBoxLayout(popup);
  popup_layout_->setContentsMargins(14, 12, 14, 14);
  popup_layout_->setSpacing(8);
  auto* header = new QHBoxLayout();
  auto* title = new QLabel("设备连接", popup);
  title->setObjectName("devicePopupTitle");
  auto* close = new QPushButton("×", popup);
  close->setObjectName("devicePopupClose");
  close->setFixedSize(28, 24);
  close->setToolTip("收起设备信息");
  connect(close, &QPushButton::clicked, this, &MainWindow::_close_device_popup);
  header->addWidget(title);
  header->addStretch(1);
  header->addWidget(close);
  popup_layout_->addLayout(header);
  popup->hide();
  return popup;
}

void MainWindow::update_startup_toggle_text() {
  const bool on = startup_toggle->isChecked();
  startup_toggle->setText(on ? "登录动画 · 开" : "登录动画 · 关");
  startup_toggle->setToolTip(QString("登录动画：%1（下次启动生效）").arg(on ? "开启" : "关闭"));
}

void MainWindow::on_startup_toggled(bool on) {
  update_startup_toggle_text();
  if (loading_config_)
    return;
  save_config();
  print(std::string("登录动画已") + (on ? "开启" : "关闭") + "，下次启动生效");
}

void MainWindow::_apply_rail_mode(int width) {
  const bool compact = rail_is_compact(width);
  if (compact_ && *compact_ == compact)
    return;
  if (!compact && popup_open_)
    _close_device_popup();
  compact_ = compact;
  rail_layout_->setContentsMargins(compact ? 8 : 18, 16, compact ? 8 : 18, 16);
  for (QWidget* label : rail_labels_)
    label->setVisible(!compact);
  device_section_label->setVisible(!compact);
  device_panel->setVisible(!compact);
  device_menu_button->setVisible(compact);
  std::vector<QToolButton*> iconic = nav_buttons;
  iconic.push_back(startup_toggle);
  for (QToolButton* button : iconic) {
    button->setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    button->setIconSize(compact ? QSize(22, 22) : QSize(20, 20));
    button->setProperty("compact", compact);
    repolish(button);
  }
  side_rail->setProperty("compact", compact);
  repolish(side_rail);
}

void MainWindow::_toggle_device_popup() {
  if (popup_open_) {
    _close_device_popup();
  } else {
    _open_device_popup();
  }
}

void MainWindow::_open_device_popup() {
  if (!compact_.value_or(false) || popup_open_)
    return;
  rail_layout_->removeWidget(device_panel);
  device_panel->setParent(device_popup);
  popup_layout_->addWidget(device_panel);
  device_panel->show();
  device_section_label->hide();
  popup_open_ = true;
  device_popup->adjustSize();
  device_popup->show();
  device_popup->raise();
  _position_device_popup();
}

void MainWindow::_position_device_popup() {
  const QPoint rail_right = side_rail->mapTo(this, QPoint(side_rail->width(), 0));
  const QPoint button_bottom =
      device_menu_button->mapTo(this, QPoint(0, device_menu_button->height()));
  device_popup->move(
      device_popup_position(rail_right.x(), button_bottom.y(), device_popup->size(), size()));
}

void MainWindow::_close_device_popup() {
  if (!popup_open_)
    return;
  popup_open_ = false;
  popup_layout_->removeWidget(device_panel);
  device_panel->setParent(side_rail);
  rail_layout_->addWidget(device_panel);
  const bool wide = !compact_.value_or(false);
  device_panel->setVisible(wide);
  device_section_label->setVisible(wide);
  device_popup->hide();
}

void MainWindow::_refresh_status_lamps() {
  if (!device_lamp)
    return;
  if (!device_combo->currentText().trimmed().isEmpty()) {
    device_lamp->set_state("ok", "已连接");
  } else {
    device_lamp->set_state("error", "未连接");
  }
  if (!adb_ok) {
    adb_lamp->set_state("unknown", "未验证");
  } else if (*adb_ok) {
    adb_lamp->set_state("ok", "正常");
  } else {
    adb_lamp->set_state("error", "异常");
  }
}

}  // namespace quillet::ui
