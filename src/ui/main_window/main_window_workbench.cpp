// The page stage: the workbench with its script list, settings column and
// console; the home and announcement pages' frames.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ui/announcement_page.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/navigation.h"
#include "ui/style/widget_state.h"
#include "ui/template_studio/template_studio_page.h"
#include "ui/widgets/capsule_tabs.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/panel_card.h"

namespace quillet::ui {

namespace {

// A long day's run fits; older lines go so that memory stays flat.
constexpr int kLogLineLimit = 20000;

}  // namespace

QWidget* MainWindow::build_page_stage() {
  page_stage = new QStackedWidget(this);
  page_stage->setObjectName("pageStage");
  workbench_page = build_workbench();
  home_page = build_home_page();
  announcement_page = new AnnouncementPage(page_stage);
  page_stage->addWidget(workbench_page);
  page_stage->addWidget(home_page);
  page_stage->addWidget(announcement_page);
  template_studio_page = build_template_studio_page();
  page_stage->addWidget(template_studio_page);
  return page_stage;
}

QWidget* MainWindow::build_workbench() {
  auto* page = new QWidget(this);
  page->setObjectName("workbenchPage");
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(26, 18, 26, 16);
  column->setSpacing(14);

  page_header = new PageHeader({}, {}, {}, page);
  status_pill = new QLabel(page);
  status_pill->setObjectName("statusPill");
  status_pill->setAlignment(Qt::AlignCenter);
  run_button = new QPushButton("开始运行", page);
  run_button->setObjectName("runButton");
  run_button->setCursor(Qt::PointingHandCursor);
  stop_button = new QPushButton("停止", page);
  stop_button->setObjectName("stopButton");
  stop_button->setCursor(Qt::PointingHandCursor);
  page_header->actions->addWidget(status_pill, 0, Qt::AlignVCenter);
  page_header->actions->addWidget(run_button);
  page_header->actions->addWidget(stop_button);
  connect(run_button, &QPushButton::clicked, this, &MainWindow::start_script);
  connect(stop_button, &QPushButton::clicked, this, &MainWindow::stop_script);
  column->addWidget(page_header);
  _set_run_state("idle");

  content_area = new QWidget(page);
  content_area->setObjectName("contentArea");
  auto* content = new QHBoxLayout(content_area);
  content->setContentsMargins(0, 0, 0, 0);
  content->setSpacing(14);
  script_card = new PanelCard("选择脚本", {}, "panelCard", content_area);
  script_card->setFixedWidth(250);
  script_list = new QListWidget(script_card);
  script_list->setObjectName("scriptList");
  script_list->setWordWrap(true);
  script_list->setTextElideMode(Qt::ElideNone);
  script_list->setSpacing(1);  // 2 pixels between entries
  script_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  script_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(script_list, &QListWidget::currentItemChanged, this, &MainWindow::on_script_changed);
  script_card->body->addWidget(script_list);
  content->addWidget(script_card);

  settings_scroll = new QScrollArea(content_area);
  settings_scroll->setObjectName("settingsScroll");
  settings_scroll->setFrameShape(QFrame::NoFrame);
  settings_scroll->setWidgetResizable(true);
  settings_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* settings_view = new QWidget(settings_scroll);
  settings_view->setObjectName("settingsView");
  settings_column_ = new QVBoxLayout(settings_view);
  settings_column_->setContentsMargins(0, 0, 0, 0);
  settings_column_->setSpacing(12);
  _build_settings_cards();
  settings_column_->addStretch(1);
  settings_scroll->setWidget(settings_view);
  content->addWidget(settings_scroll, 1);
  column->addWidget(content_area, 3);

  column->addWidget(build_console(), 2);
  return page;
}

PanelCard* MainWindow::build_console() {
  console_card = new PanelCard({}, {}, "panelCard", this);
  console_card->setMinimumHeight(190);
  console_tabs = new CapsuleTabs({"运行日志", "运行会话"}, console_card);
  console_card->add_header_widget(console_tabs);
  screenshot_button = new QPushButton("截图", console_card);
  screenshot_button->setObjectName("ghostButton");
  kill_adb_button = new QPushButton("结束ADB", console_card);
  kill_adb_button->setObjectName("dangerOutlineButton");
  clear_log_button = new QPushButton("清空", console_card);
  clear_log_button->setObjectName("ghostButton");
  connect(clear_log_button, &QPushButton::clicked, this, &MainWindow::_clear_log);
  connect(screenshot_button, &QPushButton::clicked, this, &MainWindow::take_screenshot);
  connect(kill_adb_button, &QPushButton::clicked, this, &MainWindow::kill_adb);
  for (auto* button : {screenshot_button, kill_adb_button, clear_log_button}) {
    button->setCursor(Qt::PointingHandCursor);
    console_card->add_header_action(button);
  }

  console_stack = new QStackedWidget(console_card);
  console_stack->setObjectName("consoleStack");
  log_view = new QTextEdit(console_stack);
  log_view->setObjectName("logView");
  log_view->setReadOnly(true);
  log_view->setMinimumHeight(120);
  log_view->document()->setMaximumBlockCount(kLogLineLimit);
  // The newest line stays in view as the view is laid out, resized or
  // filled, until the user scrolls back to read.
  QScrollBar* bar = log_view->verticalScrollBar();
  connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
    if (log_follows_)
      bar->setValue(maximum);
  });
  connect(bar, &QScrollBar::valueChanged, this,
          [this, bar](int value) { log_follows_ = value == bar->maximum(); });
  console_stack->addWidget(log_view);
  console_stack->addWidget(build_session_view());
  connect(console_tabs, &CapsuleTabs::currentChanged, this, &MainWindow::_on_console_tab_changed);
  console_card->body->addWidget(console_stack);
  return console_card;
}

QWidget* MainWindow::build_session_view() {
  session_view = new QWidget(this);
  session_view->setObjectName("sessionView");
  auto* grid = new QGridLayout(session_view);
  grid->setContentsMargins(4, 6, 4, 4);
  grid->setHorizontalSpacing(18);
  grid->setVerticalSpacing(10);
  int row = 0;
  for (const char* key : {"功能", "脚本", "设备", "ADB 路径"}) {
    auto* name = new QLabel(key, session_view);
    name->setObjectName("factKey");
    auto* value = new QLabel("—", session_view);
    value->setObjectName("factValue");
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(name, row, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(value, row, 1, Qt::AlignTop);
    session_facts[key] = value;
    ++row;
  }
  auto* timer_row = new QHBoxLayout();
  timer_shutdown_checkbox = new QCheckBox("定时关闭", session_view);
  timer_shutdown_checkbox->setToolTip("勾选后到点自动停止脚本并退出Quillet");
  timer_shutdown_combo = new QComboBox(session_view);
  timer_shutdown_combo->setFixedWidth(112);
  const std::pair<const char*, int> durations[] = {
      {"10 秒 (测试)", 10}, {"0.5 小时", 1800}, {"1 小时", 3600},   {"2 小时", 7200},
      {"4 小时", 14400},    {"8 小时", 28800},  {"12 小时", 43200}, {"24 小时", 86400}};
  for (const auto& [text, seconds] : durations)
    timer_shutdown_combo->addItem(text, seconds);
  timer_shutdown_combo->setCurrentIndex(2);
  connect(timer_shutdown_checkbox, &QCheckBox::toggled, this,
          &MainWindow::on_timer_shutdown_toggled);
  timer_label = new QLabel(session_view);
  timer_label->setObjectName("timerLabel");
  timer_row->addWidget(timer_shutdown_checkbox);
  timer_row->addWidget(timer_shutdown_combo);
  timer_row->addWidget(timer_label);
  timer_row->addStretch(1);
  grid->addLayout(timer_row, row++, 0, 1, 2);
  auto* note = new QLabel("启动后请勿手动操作模拟器；需要切换功能时先停止脚本。", session_view);
  note->setObjectName("panelNote");
  note->setWordWrap(true);
  grid->addWidget(note, row++, 0, 1, 2);
  grid->setRowStretch(row, 1);
  // The keys take what they need; the values start right beside them.
  grid->setColumnStretch(1, 1);
  return session_view;
}

void MainWindow::_set_run_state(const QString& state) {
  static const std::map<QString, QString> texts{
      {"idle", "空闲"}, {"running", "运行中"}, {"stopped", "已停止"}};
  auto found = texts.find(state);
  status_pill->setText(found == texts.end() ? state : found->second);
  apply_state(status_pill, state);
}

QLabel* MainWindow::_field_label(const QString& text) {
  auto* label = new QLabel(text, this);
  label->setObjectName("fieldLabel");
  return label;
}

void MainWindow::refresh_session_view() {
  if (session_facts.empty())
    return;
  const QString function = _current_function_name();
  const QString script = _current_script_name();
  const QString device = device_combo ? device_combo->currentText().trimmed() : QString();
  const QString path = adb_path_input ? adb_path_input->text().trimmed() : QString();
  session_facts["功能"]->setText(function.isEmpty() ? "—" : function);
  session_facts["脚本"]->setText(script.isEmpty() ? "—" : script);
  session_facts["设备"]->setText(device.isEmpty() ? "未选择设备" : device);
  session_facts["ADB 路径"]->setText(path.isEmpty() ? "—" : path);
}

}  // namespace quillet::ui
