#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "adb/adb_manager.h"
#include "adb/screenshot.h"
#include "config/app_config.h"
#include "config/secret_store.h"
#include "home/home_context.h"
#include "image_recognition/user_templates.h"
#include "mouse/mouse_simulator.h"
#include "platform/runtime.h"
#include "scripts/arena/arena_script.h"
#include "scripts/common/script_kind.h"
#include "ui/log_redirector.h"
#include "ui/main_window/arena_selection.h"
#include "ui/main_window/shutdown_countdown.h"
#include "ui/main_window/window_geometry.h"
#include "ui/style/icon_set.h"
#include "update/package_download.h"
#include "update/update_service.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMessageBox;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QTextEdit;
class QToolButton;
class QTimer;
class QVBoxLayout;
class QWidget;

namespace quillet::ui {

class CapsuleTabs;
class PageHeader;
class PanelCard;
class SettingsCard;
class StatusLamp;
class TemplateStudioPage;

// What the window reaches outside itself; tests hand in their own.
struct WindowServices {
  Runtime runtime = Runtime::system();
  std::string config_path;
  std::shared_ptr<SecretStore> secrets;
  // The primary screen's available area (the desktop without the taskbar).
  std::function<QRect()> available_area;
  std::string manual_url = "https://code.quillet.example/quillet/quillet/wiki";
  // Builds the script of a kind a launcher starts, from the options the
  // launcher read (defaults filled in); by default the kind's own factory.
  // Tests put doubles here.
  std::function<std::shared_ptr<Script>(const ScriptKind& kind, const std::string& device,
                                        const std::string& adb, const ScriptOptions& options,
                                        const Runtime& runtime)>
      make_script = [](const ScriptKind& kind, const std::string& device, const std::string& adb,
                       const ScriptOptions& options, const Runtime& script_runtime) {
        return kind.create(device, adb, options, script_runtime);
      };
  // Runs go under the watchdog when config.json's "watchdog" says so (on
  // by default); the system's window does, the launcher tests' windows
  // leave it out to see the kinds' own scripts in the running map.
  bool watch_runs = false;
  // Where the evidence folders of watched runs go ("": none are kept), and
  // the installation a bug report is made of (its logs and config.json).
  std::string errors_dir;
  std::string application_dir;
  // Asks where the bug report goes; an empty text when cancelled.
  std::function<QString(QWidget* parent)> choose_report_path;
  // Ends the process after a confirmed close: by default at once, with code 0.
  std::function<void()> end_process;
  // The close confirmation; by default the dialog, true when confirmed.
  std::function<bool(QWidget* parent)> confirm_close;
  // The update: the check's and the download's addresses, certificates and
  // limits, the package folder ("": the local update root), the running
  // program's path, the updater's detached start (an error text, empty when
  // started) and the message boxes of the update path.
  update::UpdateCheckSettings update_check;
  update::DownloadSettings update_download;
  std::string update_root;
  int update_check_delay_ms = 1800;
  std::function<std::string()> executable_path;
  std::function<QString(const QString& program, const QStringList& arguments,
                        const QString& working_directory)>
      start_detached;
  std::function<void(QWidget* parent, bool warning, bool themed, const QString& title,
                     const QString& text)>
      show_message;
  // Leaves the application's event loop (tests keep theirs running).
  std::function<void()> quit_application;
  // The home page's services: sites, cache folder, built-in feed and HTTP
  // client. Left without a client, the page stays offline on the system's
  // cache and built-in feed, with the runtime's clock (which dates the packs).
  home::HomeContext home;
  // The template folders (left without the shipped one: the installed one).
  // Every run and debugging tool looks in the user's one first; without it
  // (as tests leave it) only the shipped templates are used, and the
  // template studio can save nothing.
  TemplateFolders templates;
  // The picture the template studio opens ("" when cancelled).
  std::function<QString(QWidget* parent)> choose_studio_image;

  static WindowServices system();
};

// Quillet's one top-level window: a frameless frame with its own title bar,
// the side rail, and the page stage with the workbench.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // The version compiled in; a release's stamp overrides it (current_version).
  static constexpr const char* CURRENT_VERSION = "v4.0-beta.261023";
  // What this installation is: its stamped version, else CURRENT_VERSION.
  static QString current_version();
  static constexpr const char* kGameName = "忍者对决";
  static constexpr int kResizeMargin = 12;

  explicit MainWindow(WindowServices services = WindowServices::system(),
                      QWidget* parent = nullptr);
  ~MainWindow() override;

  // Navigation and frame.
  void select_function(int index);
  QString _current_function_name() const;
  QString _current_script_name() const;
  void _update_page_header(const QString& function_name);
  void toggle_maximize();
  bool is_maximized_by_frame() const { return maximized_; }
  void on_ui_mode_changed(const QString& mode);
  void set_adaptive_window_size();
  void set_adaptive_window_size_for_mode(const QString& mode);
  void _apply_rail_mode(int width);
  std::optional<bool> rail_compact() const { return compact_; }
  void _toggle_device_popup();
  void _open_device_popup();
  void _close_device_popup();
  void _position_device_popup();
  bool device_popup_open() const { return popup_open_; }
  void _set_run_state(const QString& state);
  void _refresh_status_lamps();
  void _clear_log();
  void _on_console_tab_changed(int index);
  QLabel* _field_label(const QString& text);
  void _style_msg_box(QMessageBox* box, int width = 420);
  void open_manual();
  void toggle_about();

  // Settings column.
  void _apply_settings_for(const QString& function_name, const QString& script_name);
  QStringList visible_card_keys() const;
  void on_function_changed(QListWidgetItem* current, QListWidgetItem* previous);
  void on_script_changed(QListWidgetItem* current, QListWidgetItem* previous);
  void on_basic_win_stop_changed(int state);
  void on_operation_type_changed(int index);
  void on_beg_option_changed(int state);

  // Configuration.
  void load_config();
  void save_config();
  void browse_adb_path();
  void load_ninja_list();
  void load_coordinate_scripts();
  void load_beg_templates();
  void add_ninjas();
  void remove_ninjas();
  void add_scripts();
  void remove_scripts();
  // The settings model: what config.json holds, the cards' choices
  // written into it at every save.
  const AppConfig& settings() const { return settings_; }
  bool loading_config() const { return loading_config_; }

  // Device list (the panel's behaviour grows with the device tools).
  void update_adb_manager();
  void update_device_list();

  // The console's log: every printed line lands here, stamped, shown as text.
  void log(const QString& message);
  QString log_text() const;

  // Run control.
  void start_script();
  void stop_script();
  // The arena settings map of the advanced and match cards, in the arena's own
  // option form (the mode is the launcher's to set).
  ArenaOptions _get_arena_settings() const;
  bool _validate_arena_settings();
  // The advanced card's operation type and lists as they are now.
  ArenaSelection _arena_selection() const;
  void on_timer_shutdown_toggled(bool checked);
  void _on_shutdown_tick();
  void _force_exit();
  // Starts a script of `kind` as its window entry `entry` says: the options
  // from the cards, the kind's lines around the start, a worker of its own.
  void launch(const ScriptKind& kind, const LaunchEntry& entry);
  // The newest script of each kind by the kind's id; a replaced one lives
  // until its worker ends.
  std::map<std::string, std::shared_ptr<Script>> running_scripts;
  std::shared_ptr<Script> running_script(const std::string& kind) const;
  // "导出问题报告": asks for the zip's place and writes the bug report there.
  void export_bug_report();
  // The game's package and launch activity, for the watchdog's relaunch.
  void edit_game_identity();

  // Device side and the debugging tasks.
  void validate_adb_path();
  void _run_adb_validation(const std::string& adb_path);
  void _on_adb_validate_result(bool success, const QString& adb_path);
  void _sync_session() { refresh_session_view(); }
  void take_screenshot();
  void kill_adb();
  void test_connection();
  void test_screenshot();
  void test_mouse_click();
  void test_coordinate_script();
  void test_first_turn_recognition();
  std::shared_ptr<Screenshot> screenshot;
  std::shared_ptr<MouseSimulator> mouse;

  bool eventFilter(QObject* watched, QEvent* event) override;

  // The update check behind the title bar's button, and the hand-over.
  void check_for_updates();
  void _on_update_available(const update::UpdateInfo& info);
  void _on_no_update(bool manual);
  void _on_update_check_failed(const QString& message, bool manual);
  void _set_update_dot(bool visible);
  void _position_update_dot();
  void _show_update_dialog();
  void _apply_update(const QString& package_path);
  // At start: an update the updater began and did not end goes back to it,
  // which finishes or undoes it and starts the program again; true when
  // handed over (the window then quits).
  bool _hand_over_interrupted_update();
  update::UpdateService* update_service = nullptr;
  std::optional<update::UpdateInfo> pending_update;
  bool _update_check_manual = false;

  // Widgets that the configuration, the launcher and the tests reach.
  QWidget* title_bar = nullptr;
  QLabel* brand_title = nullptr;
  QToolButton* about_toggle = nullptr;
  QWidget* about_panel = nullptr;
  QComboBox* ui_mode_combo = nullptr;
  QPushButton* repo_button = nullptr;
  QPushButton* manual_button = nullptr;
  QPushButton* update_button = nullptr;
  QLabel* update_dot = nullptr;
  QPushButton* minimize_button = nullptr;
  QPushButton* maximize_button = nullptr;
  QPushButton* close_button = nullptr;
  QSplitter* body_splitter = nullptr;
  QFrame* side_rail = nullptr;
  std::vector<QToolButton*> nav_buttons;
  QToolButton* startup_toggle = nullptr;
  QToolButton* device_menu_button = nullptr;
  QWidget* device_panel = nullptr;
  QLabel* device_section_label = nullptr;
  QFrame* device_popup = nullptr;
  QComboBox* device_combo = nullptr;
  QPushButton* refresh_button = nullptr;
  QLineEdit* adb_path_input = nullptr;
  QPushButton* browse_button = nullptr;
  QPushButton* validate_button = nullptr;
  QPushButton* report_button = nullptr;
  QPushButton* game_button = nullptr;
  StatusLamp* device_lamp = nullptr;
  StatusLamp* adb_lamp = nullptr;
  QListWidget* function_list = nullptr;
  QStackedWidget* page_stage = nullptr;
  QWidget* workbench_page = nullptr;
  QWidget* home_page = nullptr;
  QWidget* announcement_page = nullptr;
  TemplateStudioPage* template_studio_page = nullptr;
  PageHeader* page_header = nullptr;
  QLabel* status_pill = nullptr;
  QPushButton* run_button = nullptr;
  QPushButton* stop_button = nullptr;
  QWidget* content_area = nullptr;
  PanelCard* script_card = nullptr;
  QListWidget* script_list = nullptr;
  QScrollArea* settings_scroll = nullptr;
  PanelCard* console_card = nullptr;
  CapsuleTabs* console_tabs = nullptr;
  QStackedWidget* console_stack = nullptr;
  QTextEdit* log_view = nullptr;
  QWidget* session_view = nullptr;
  std::map<QString, QLabel*> session_facts;
  QPushButton* screenshot_button = nullptr;
  QPushButton* kill_adb_button = nullptr;
  QPushButton* clear_log_button = nullptr;
  QCheckBox* timer_shutdown_checkbox = nullptr;
  QComboBox* timer_shutdown_combo = nullptr;
  QLabel* timer_label = nullptr;

  // Settings cards and their widgets.
  std::map<QString, SettingsCard*> setting_cards;
  QLineEdit* tow_password_input = nullptr;
  QComboBox* sa_country_combo = nullptr;
  QCheckBox* force_sweep_checkbox = nullptr;
  QCheckBox* hot_spring_skip_ninja_checkbox = nullptr;
  QComboBox* arena_match_mode_combo = nullptr;
  QComboBox* arena_max_matches_combo = nullptr;
  QComboBox* attack_strategy_combo = nullptr;
  QComboBox* champion_max_matches_combo = nullptr;
  QCheckBox* seal_full_daily_checkbox = nullptr;
  QCheckBox* basic_stop_on_3_losses_checkbox = nullptr;
  QCheckBox* basic_win_stop_checkbox = nullptr;
  QComboBox* basic_win_count_combo = nullptr;
  QCheckBox* advanced_stop_on_3_losses_checkbox = nullptr;
  QCheckBox* advanced_beg_checkbox = nullptr;
  QCheckBox* advanced_beg_only_without_first_checkbox = nullptr;
  QComboBox* advanced_beg_template_combo = nullptr;
  QComboBox* advanced_operation_type_combo = nullptr;
  QCheckBox* obito_ultimate_checkbox = nullptr;
  QWidget* ninja_area = nullptr;
  QWidget* coordinate_area = nullptr;
  QListWidget* available_ninja_list = nullptr;
  QListWidget* selected_ninja_list = nullptr;
  QListWidget* available_script_list = nullptr;
  QListWidget* selected_script_list = nullptr;

  std::unique_ptr<ADBManager> adb_manager;
  std::optional<bool> adb_ok;  // nothing before any listing or validation
  std::unique_ptr<LogRedirector> log_redirector;
  ShutdownCountdown shutdown_countdown;
  QTimer* shutdown_timer = nullptr;
  bool closing = false;
  bool skip_close_confirm = false;
  bool force_exit_started = false;

 signals:
  void _adb_validate_result(bool success, const QString& adb_path);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void init_ui();
  QWidget* build_title_bar();
  QFrame* build_side_rail();
  QWidget* build_device_panel();
  QFrame* build_device_popup();
  QWidget* build_page_stage();
  QWidget* build_workbench();
  QWidget* build_home_page();
  TemplateStudioPage* build_template_studio_page();
  PanelCard* build_console();
  QWidget* build_session_view();
  QWidget* build_about_panel();
  void _build_settings_cards();
  void _add_setting_card(const QString& key, SettingsCard* card);
  SettingsCard* _build_basic_settings();
  SettingsCard* _build_advanced_settings();
  void build_retired_cards();
  void connect_save_triggers();
  void update_startup_toggle_text();
  void on_startup_toggled(bool on);
  void refresh_session_view();
  void welcome();
  void init_update_check();
  // Writes the choices the cards show into `config`; the rest stays.
  void _read_cards_into(AppConfig& config) const;
  // The options a launcher of `kind` reads from the cards over the entry's
  // `preset`; nothing when the launcher refuses (it has said why).
  // The script a launcher starts: under the watchdog when the settings say so.
  std::shared_ptr<Script> _launched_script(const ScriptKind& kind, const ScriptOptions& options);
  // The window's runtime with a fresh run over the user's template folder.
  Runtime _run_runtime() const;
  std::optional<ScriptOptions> _launch_options(const std::string& kind,
                                               const ScriptOptions& preset);
  std::optional<ScriptOptions> _pipeline_options(ScriptOptions options);
  // The arena launcher's options for the mode asked for, logging the mode
  // and why it falls back to the basic one.
  ArenaOptions _arena_launch_options(bool advanced_mode) const;
  std::optional<std::string> _password() const;

  // Frame handling shared by the event filter and the window's own handlers.
  bool press(const QPoint& global, QWidget* target, bool in_title_bar);
  bool move_pointer(const QPoint& global, Qt::MouseButtons buttons);
  void release();
  bool double_click(QWidget* target, bool in_title_bar);
  bool in_title_bar(const QPoint& global) const;
  void set_edge_cursor(const QString& edge);

  WindowServices services_;
  IconSet icons_;
  QString ui_mode_ = "完整模式";
  bool loading_config_ = false;
  AppConfig settings_;
  // Frame state.
  std::optional<QPoint> drag_offset_;
  bool maximized_ = false;
  std::optional<QRect> normal_geometry_;
  bool resizing_ = false;
  QString resize_edge_;
  QRect resize_start_geometry_;
  QPoint resize_start_position_;
  bool cursor_overridden_ = false;
  // Rail state.
  std::optional<bool> compact_;
  bool popup_open_ = false;
  QVBoxLayout* rail_layout_ = nullptr;
  QScrollArea* nav_scroll_ = nullptr;
  QVBoxLayout* popup_layout_ = nullptr;
  std::vector<QWidget*> rail_labels_;
  QVBoxLayout* settings_column_ = nullptr;
  bool log_follows_ = true;  // the log view keeps its newest line in view
};

}  // namespace quillet::ui
