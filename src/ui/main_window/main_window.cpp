// The window's assembly, navigation, interface modes and the log bridge.
#include "ui/main_window/main_window.h"

#include "adb/capture_method.h"
#include "config/program_version.h"
#include "platform/print_sink.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "scripts/arena/arena_script.h"
#include "ui/main_window/navigation.h"
#include "ui/style/style_sheet.h"
#include "ui/widgets/capsule_tabs.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/panel_card.h"
#include "utils/resource_path.h"
#include "watchdog/evidence_store.h"

namespace quillet::ui {

void fill_update_services(WindowServices& services);  // update_control.cpp

WindowServices WindowServices::system() {
  WindowServices services;
  // One choice of capture method per device for all the window's captures.
  services.runtime.capture_methods = std::make_shared<CaptureMethodRegistry>();
  services.config_path = config_file();
  services.watch_runs = true;
  services.application_dir = quillet::application_dir();
  services.errors_dir = evidence_root_in(services.application_dir);
  services.choose_report_path = [](QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, "导出问题报告", "quillet-report.zip",
                                        "ZIP (*.zip)");
  };
  services.secrets = std::shared_ptr<SecretStore>(make_user_secret_store());
  services.available_area = [] {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
  };
  // Workers still inside a capture or a sleep must not hold the exit up.
  services.end_process = [] { std::_Exit(0); };
  services.confirm_close = [](QWidget* parent) {
    ConfirmDialog dialog("退出Quillet", "正在运行的脚本会被停止，相关后台进程也会结束。", "退出",
                         "取消", true, parent);
    return dialog.exec() == QDialog::Accepted;
  };
  fill_update_services(services);
  services.home = home::HomeContext::system();
  services.templates = TemplateFolders::installed();
  services.choose_studio_image = [](QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, "打开截图", {}, "PNG 图片 (*.png)");
  };
  return services;
}

MainWindow::MainWindow(WindowServices services, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)), icons_(default_icon_directory()) {
  // Whatever the caller left out comes from the system's own services.
  const WindowServices defaults = WindowServices::system();
  const auto fill = [](auto& service, const auto& fallback) {
    if (!service)
      service = fallback;
  };
  fill(services_.secrets, defaults.secrets);
  fill(services_.available_area, defaults.available_area);
  fill(services_.make_script, defaults.make_script);
  fill(services_.choose_report_path, defaults.choose_report_path);
  if (services_.application_dir.empty())
    services_.application_dir = defaults.application_dir;
  fill(services_.end_process, defaults.end_process);
  fill(services_.confirm_close, defaults.confirm_close);
  fill(services_.executable_path, defaults.executable_path);
  fill(services_.start_detached, defaults.start_detached);
  fill(services_.show_message, defaults.show_message);
  fill(services_.quit_application, defaults.quit_application);
  if (services_.update_check.manifest_url.empty())
    services_.update_check = defaults.update_check;
  if (services_.update_download.referer.empty())
    services_.update_download = defaults.update_download;
  if (services_.update_root.empty())
    services_.update_root = defaults.update_root;
  if (services_.templates.shipped.empty())
    services_.templates.shipped = defaults.templates.shipped;
  fill(services_.choose_studio_image, defaults.choose_studio_image);
  setWindowTitle(QString(kGameName) + " Quillet");
  setWindowIcon(QIcon(QString::fromStdString(get_resource_path("icon.ico"))));
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_TranslucentBackground, false);
  set_adaptive_window_size();
  qApp->installEventFilter(this);

  // Every printed line reaches the log console; from a worker it comes queued.
  log_redirector = std::make_unique<LogRedirector>();
  connect(log_redirector.get(), &LogRedirector::log_signal, this, &MainWindow::log);
  connect(this, &MainWindow::_adb_validate_result, this, &MainWindow::_on_adb_validate_result,
          Qt::QueuedConnection);

  init_ui();
  load_style_sheet(*this);
  load_config();
  update_adb_manager();
  update_device_list();
  init_update_check();
  welcome();
}

MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
  log_redirector.reset();
}

QString MainWindow::current_version() {
  return QString::fromStdString(program_version(CURRENT_VERSION));
}

void MainWindow::welcome() {
  const QString rule(30, '=');
  const QString version = current_version().mid(1);
  for (const QString& line : {rule, rule, "欢迎使用Quillet" + version + "版本！", rule, rule})
    print(line.toStdString());
}

void MainWindow::init_ui() {
  auto* central = new QWidget(this);
  central->setObjectName("centralWidget");
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(build_title_bar());
  about_panel = build_about_panel();
  column->addWidget(about_panel);

  body_splitter = new QSplitter(Qt::Horizontal, central);
  body_splitter->setObjectName("bodySplitter");
  body_splitter->setHandleWidth(6);
  body_splitter->setChildrenCollapsible(false);
  body_splitter->addWidget(build_side_rail());
  body_splitter->addWidget(build_page_stage());
  body_splitter->setStretchFactor(0, 0);
  body_splitter->setStretchFactor(1, 1);
  body_splitter->setSizes({260, 1000});
  connect(body_splitter, &QSplitter::splitterMoved, this,
          [this](int, int) { _apply_rail_mode(side_rail->width()); });
  column->addWidget(body_splitter, 1);
  setCentralWidget(central);

  function_list = new QListWidget(this);
  function_list->hide();
  function_list->addItems(Navigation::function_names());
  connect(function_list, &QListWidget::currentItemChanged, this, &MainWindow::on_function_changed);

  _apply_rail_mode(260);
  on_operation_type_changed(0);
  load_ninja_list();
  load_coordinate_scripts();
  on_operation_type_changed(0);
  select_function(0);
}

void MainWindow::select_function(int index) {
  if (index < 0 || index >= static_cast<int>(nav_buttons.size()))
    return;
  for (size_t i = 0; i < nav_buttons.size(); ++i)
    nav_buttons[i]->setChecked(static_cast<int>(i) == index);
  if (function_list->currentRow() != index)
    function_list->setCurrentRow(index);
}

QString MainWindow::_current_function_name() const {
  auto* item = function_list ? function_list->currentItem() : nullptr;
  return item ? item->text() : QString();
}

QString MainWindow::_current_script_name() const {
  auto* item = script_list ? script_list->currentItem() : nullptr;
  return item ? item->text() : QString();
}

void MainWindow::_update_page_header(const QString& function_name) {
  const FunctionMeta meta = Navigation::meta_for(function_name);
  page_header->set_text(meta.kicker, function_name, meta.description);
}

void MainWindow::set_adaptive_window_size() {
  const AdaptiveSize size =
      adaptive_window_size(services_.available_area(), WindowMode::kFull, true);
  setMinimumSize(size.minimum);
  setGeometry(size.geometry);
}

void MainWindow::set_adaptive_window_size_for_mode(const QString& mode) {
  const AdaptiveSize size =
      adaptive_window_size(services_.available_area(),
                           mode == "minimal" ? WindowMode::kMinimal : WindowMode::kFull, false);
  setMinimumSize(size.minimum);
  setGeometry(size.geometry);
}

void MainWindow::on_ui_mode_changed(const QString& mode) {
  ui_mode_ = mode;
  const bool minimal = mode == "极简模式";
  if (minimal) {
    if (page_stage->currentWidget() != workbench_page)
      page_stage->setCurrentWidget(workbench_page);
    if (_current_function_name() == Navigation::kHome ||
        _current_function_name() == Navigation::kStudio)
      select_function(Navigation::function_names().indexOf(Navigation::kDaily));
  }
  side_rail->setVisible(!minimal);
  content_area->setVisible(!minimal);
  console_tabs->set_current(0);
  console_stack->setCurrentIndex(0);
  log_view->setMinimumHeight(minimal ? 320 : 120);
  set_adaptive_window_size_for_mode(minimal ? "minimal" : "full");
  print(minimal ? "已切换到极简模式：保留运行控制与控制台" : "已切换到完整模式");
}

void MainWindow::log(const QString& message) {
  if (!log_view)
    return;
  const QString stamp = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
  // Lines carry device and web text: shown as text, never as markup.
  log_view->append(("[" + stamp + "] " + message).toHtmlEscaped());
  log_view->verticalScrollBar()->setValue(log_view->verticalScrollBar()->maximum());
  log_view->repaint();
}

QString MainWindow::log_text() const {
  return log_view ? log_view->toPlainText() : QString();
}

void MainWindow::_clear_log() {
  log_view->clear();
  print("日志已清空");
}

void MainWindow::_on_console_tab_changed(int index) {
  console_stack->setCurrentIndex(index);
}

}  // namespace quillet::ui
