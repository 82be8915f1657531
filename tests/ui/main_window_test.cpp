// The main window on the offscreen platform: frame rules, the rail, the
// navigation and settings tables, and the configuration binding.
#include <gtest/gtest.h>
#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/print_capture.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/navigation.h"
#include "ui/main_window/status_lamp.h"
#include "ui/main_window/window_geometry.h"
#include "ui/widgets/capsule_tabs.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/panel_card.h"
#include "ui/window_fixture.h"

namespace quillet::ui {
namespace {

namespace fs = std::filesystem;

TEST(WindowGeometryTest, AdaptiveSizesFollowTheAvailableArea) {
  const AdaptiveSize full = adaptive_window_size(QRect(0, 0, 1920, 1040), WindowMode::kFull, true);
  EXPECT_EQ(full.geometry, QRect(220, 62, 1480, 915));
  EXPECT_EQ(full.minimum, QSize(1024, 720));
  const AdaptiveSize small =
      adaptive_window_size(QRect(0, 0, 1366, 728), WindowMode::kMinimal, false);
  EXPECT_EQ(small.geometry, QRect(260, 84, 846, 560));
  EXPECT_EQ(small.minimum, QSize(720, 560));
  // A later switch to the full mode is a little shorter than the first sizing.
  EXPECT_EQ(
      adaptive_window_size(QRect(0, 0, 1920, 1040), WindowMode::kFull, false).geometry.height(),
      894);
}

TEST(WindowGeometryTest, EdgesAndResizing) {
  const QSize window(1000, 700);
  const std::pair<QPoint, const char*> points[] = {{{0, 0}, "topleft"},
                                                   {{999, 5}, "topright"},
                                                   {{12, 699}, "bottomleft"},
                                                   {{988, 688}, "bottomright"},
                                                   {{3, 300}, "left"},
                                                   {{990, 300}, "right"},
                                                   {{500, 12}, "top"},
                                                   {{500, 690}, "bottom"},
                                                   {{13, 13}, ""},
                                                   {{500, 300}, ""}};
  for (const auto& [point, edge] : points)
    EXPECT_EQ(edge_at(point, window), edge) << point.x() << "," << point.y();

  const QRect start(100, 100, 1100, 800);
  const QSize minimum(1024, 720);
  // Past the minimum the left border stops there and the right border stays.
  EXPECT_EQ(resized_geometry("left", start, QPoint(300, 0), minimum), QRect(176, 100, 1024, 800));
  EXPECT_EQ(resized_geometry("left", start, QPoint(-50, 0), minimum), QRect(50, 100, 1150, 800));
  EXPECT_EQ(resized_geometry("bottomright", start, QPoint(40, 30), minimum),
            QRect(100, 100, 1140, 830));
  EXPECT_EQ(resized_geometry("top", start, QPoint(0, 200), minimum), QRect(100, 180, 1100, 720));

  // The popup sits beside the rail, its bottom at the button's, inside the window.
  EXPECT_EQ(device_popup_position(90, 700, QSize(292, 300), QSize(1200, 800)), QPoint(100, 400));
  EXPECT_EQ(device_popup_position(90, 100, QSize(292, 300), QSize(1200, 800)), QPoint(100, 8));
  EXPECT_EQ(device_popup_position(90, 700, QSize(292, 900), QSize(250, 800)), QPoint(8, 8));
}

TEST_F(MainWindowTest, ComesUpOnTheHomePageAndGreets) {
  MainWindow& w = open();
  EXPECT_EQ(w._current_function_name(), "首页");
  EXPECT_EQ(w.page_stage->currentWidget(), w.home_page);
  EXPECT_EQ(w.geometry(), QRect(220, 62, 1480, 915));
  EXPECT_EQ(w.status_pill->text(), "空闲");
  EXPECT_EQ(w.status_pill->property("state").toString(), "idle");
  EXPECT_TRUE(w.nav_buttons[0]->isChecked());
  EXPECT_EQ(w.device_combo->currentText(), "emulator-5554");
  EXPECT_EQ(w.device_lamp->value(), "已连接");
  const QStringList lines = log_lines(w);
  EXPECT_TRUE(lines.contains("配置文件不存在，使用默认值"));
  EXPECT_TRUE(lines.contains("已更新ADB路径: adb"));
  EXPECT_TRUE(lines.contains("设备列表已更新，共检测到 1 个设备"));
  const QString rule(30, '=');
  EXPECT_EQ(lines.mid(lines.size() - 5),
            (QStringList{rule, rule, "欢迎使用Quillet4.0-beta.261023版本！", rule, rule}));
  EXPECT_FALSE(fs::exists(config_path()));  // nothing saved by building and loading
  EXPECT_EQ(w.adb_lamp->value(), "正常");   // the listing returned
}

TEST_F(MainWindowTest, TheRailTurnsCompactBelow190AndThePopupKeepsItsRules) {
  MainWindow& w = open();
  EXPECT_EQ(w.rail_compact(), false);
  w._apply_rail_mode(190);
  EXPECT_EQ(w.rail_compact(), false);
  w._apply_rail_mode(189);
  EXPECT_EQ(w.rail_compact(), true);
  EXPECT_TRUE(w.device_menu_button->isVisible());
  EXPECT_FALSE(w.device_panel->isVisible());
  EXPECT_EQ(w.nav_buttons[4]->toolButtonStyle(), Qt::ToolButtonIconOnly);
  EXPECT_EQ(w.side_rail->property("compact").toBool(), true);
  w.nav_buttons[4]->setProperty("compact", "marker");
  w._apply_rail_mode(120);  // within the same side: nothing happens
  EXPECT_EQ(w.nav_buttons[4]->property("compact").toString(), "marker");

  QTest::mouseClick(w.device_menu_button, Qt::LeftButton);
  ASSERT_TRUE(w.device_popup_open());
  EXPECT_TRUE(w.device_popup->isAncestorOf(w.device_panel));
  EXPECT_TRUE(w.device_panel->isVisible());
  QTest::mousePress(w.device_combo, Qt::LeftButton);  // inside: stays open
  QTest::mouseRelease(w.device_combo, Qt::LeftButton);
  EXPECT_TRUE(w.device_popup_open());
  QTest::mousePress(w.page_stage, Qt::LeftButton, {}, QPoint(300, 300));  // outside: closes
  QTest::mouseRelease(w.page_stage, Qt::LeftButton, {}, QPoint(300, 300));
  EXPECT_FALSE(w.device_popup_open());
  QTest::mouseClick(w.device_menu_button, Qt::LeftButton);
  ASSERT_TRUE(w.device_popup_open());
  QTest::mouseClick(w.device_menu_button, Qt::LeftButton);  // closes once, not again open
  EXPECT_FALSE(w.device_popup_open());

  QTest::mouseClick(w.device_menu_button, Qt::LeftButton);
  ASSERT_TRUE(w.device_popup_open());
  w._apply_rail_mode(260);  // widening closes it and the panel comes home, visible
  EXPECT_FALSE(w.device_popup_open());
  EXPECT_TRUE(w.side_rail->isAncestorOf(w.device_panel));
  EXPECT_TRUE(w.device_panel->isVisible());
  EXPECT_FALSE(w.device_popup->isVisible());
}

TEST_F(MainWindowTest, TheTitleBarDoubleClickMaximizesOnlyOffItsControls) {
  MainWindow& w = open();
  const QRect normal = w.geometry();
  QTest::mouseDClick(w.repo_button, Qt::LeftButton);
  EXPECT_FALSE(w.is_maximized_by_frame());
  QTest::mouseDClick(w.brand_title, Qt::LeftButton);
  EXPECT_TRUE(w.is_maximized_by_frame());
  EXPECT_EQ(w.geometry(), QRect(0, 0, 1920, 1040));
  EXPECT_EQ(w.maximize_button->text(), "❐");
  EXPECT_EQ(w.maximize_button->toolTip(), "还原");
  // Dragging the title bar of a maximized window restores it first.
  send(w.brand_title, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
  send(w.brand_title, QEvent::MouseMove, QPoint(40, 25), Qt::LeftButton);
  send(w.brand_title, QEvent::MouseButtonRelease, QPoint(40, 25), Qt::NoButton);
  EXPECT_FALSE(w.is_maximized_by_frame());
  EXPECT_EQ(w.geometry().size(), normal.size());
  EXPECT_EQ(w.maximize_button->text(), "▢");
}

TEST_F(MainWindowTest, ResizingFromTheEdgesKeepsTheMinimum) {
  MainWindow& w = open();
  const QRect start = w.geometry();
  const QPoint corner(start.width() - 4, start.height() - 4);
  send(&w, QEvent::MouseButtonPress, corner, Qt::LeftButton);
  send(&w, QEvent::MouseMove, corner + QPoint(30, 20), Qt::LeftButton);
  send(&w, QEvent::MouseButtonRelease, corner + QPoint(30, 20), Qt::NoButton);
  EXPECT_EQ(w.geometry(), QRect(start.topLeft(), start.size() + QSize(30, 20)));

  const QRect before = w.geometry();
  const QPoint left(3, before.height() / 2);
  send(&w, QEvent::MouseButtonPress, left, Qt::LeftButton);
  send(&w, QEvent::MouseMove, left + QPoint(800, 0), Qt::LeftButton);
  send(&w, QEvent::MouseButtonRelease, left + QPoint(800, 0), Qt::NoButton);
  EXPECT_EQ(w.width(), w.minimumWidth());
  EXPECT_EQ(w.geometry().right(), before.right());
}

TEST_F(MainWindowTest, TheMinimalModeLeavesTheHomePageForTheDailyTasks) {
  MainWindow& w = open();
  testing::PrintCapture printed;
  w.ui_mode_combo->setCurrentText("极简模式");
  EXPECT_EQ(w._current_function_name(), "日常任务");
  EXPECT_EQ(w.page_stage->currentWidget(), w.workbench_page);
  EXPECT_FALSE(w.side_rail->isVisible());
  EXPECT_FALSE(w.content_area->isVisible());
  EXPECT_GE(w.log_view->minimumHeight(), 320);
  EXPECT_TRUE(printed.contains("已切换到极简模式：保留运行控制与控制台"));
  EXPECT_EQ(w.geometry(),
            adaptive_window_size(QRect(0, 0, 1920, 1040), WindowMode::kMinimal, false).geometry);
  w.ui_mode_combo->setCurrentText("完整模式");
  EXPECT_TRUE(w.side_rail->isVisible());
  EXPECT_EQ(w._current_function_name(), "日常任务");
  EXPECT_TRUE(printed.contains("已切换到完整模式"));
}

TEST_F(MainWindowTest, EachScriptShowsItsCards) {
  MainWindow& w = open();
  struct Case {
    QString function, script;
    QStringList cards;
  };
  const Case cases[] = {
      {"日常任务", "联军试炼", {"empty"}},
      {"日常任务", "押镖", {"yabiao"}},
      {"日常任务", "押镖×2", {"yabiao"}},
      {"日常任务", "生存探险", {"sa"}},
      {"日常任务", "一键扫荡忍者碎片", {"sweep"}},
      {"日常任务", "自动泡温泉", {"hot_spring"}},
      {"日常任务", "忍符许愿", {"talisman"}},
      {"日常组合技", "联军试炼→生存探险→忍者碎片扫荡", {"sa", "sweep"}},
      {"日常组合技", "联军试炼→生存探险→竞技场", {"sa", "arena_match", "advanced"}},
      {"日常组合技",
       "联军试炼→生存探险→忍者碎片扫荡→竞技场",
       {"sa", "sweep", "arena_match", "advanced"}},
      {"日常组合技",
       "押镖×2→联军试炼→生存探险→忍者碎片扫荡→竞技场",
       {"yabiao", "sa", "sweep", "arena_match", "advanced"}},
      {"竞技场功能", "基础自动挂机", {"arena_match", "basic"}},
      {"竞技场功能", "高阶自定义挂机", {"arena_match", "advanced"}},
      {"轮转活动", "幻境探险", {"empty"}},
      {"轮转活动", "封印试炼", {"seal"}},
      {"轮转活动", "羁绊对决", {"basic"}},
      {"轮转活动", "攻防特训", {"attack"}},
      {"轮转活动", "双生试炼", {"twin"}},
      {"轮转活动", "巅峰试炼", {"peak"}},
      {"轮转活动", "冠军赛", {"champion"}},
      {"ADB连接调试功能", "连接测试", {"empty"}},
      {"ADB连接调试功能", "识别一手测试", {"empty"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.function + " / " + c.script).toStdString());
    select(c.function, c.script);
    EXPECT_EQ(w.visible_card_keys(), c.cards);
    EXPECT_EQ(Navigation::visible_cards(c.function, c.script), c.cards);
    EXPECT_EQ(w.page_header->title_label->text(), c.function);
  }

  // Choosing a function makes its first script current.
  select("日常任务");
  EXPECT_EQ(w._current_script_name(), "联军试炼");
  EXPECT_EQ(w.script_card->hint_label->text(), "7 个脚本");
  // The summer collection: four greyed entries, none current, its own card.
  select(Navigation::kSummer);
  EXPECT_EQ(w.script_list->count(), 4);
  EXPECT_EQ(w.script_list->currentItem(), nullptr);
  EXPECT_EQ(w.script_list->item(0)->flags(), Qt::NoItemFlags);
  EXPECT_EQ(w.script_list->item(2)->toolTip(), "该活动已结束，脚本功能已关闭");
  EXPECT_EQ(w.script_card->hint_label->text(), "活动已结束");
  EXPECT_EQ(w.visible_card_keys(), QStringList{"summer_closed"});
  select("Quill公告");
  EXPECT_EQ(w.page_stage->currentWidget(), w.announcement_page);
  EXPECT_EQ(w.script_list->count(), 0);
}

TEST_F(MainWindowTest, TheCardsTieTheirWidgetsTogether) {
  MainWindow& w = open();
  select("竞技场功能", "高阶自定义挂机");
  testing::PrintCapture printed;
  w.basic_win_stop_checkbox->setChecked(true);
  EXPECT_TRUE(w.basic_win_count_combo->isEnabled());
  w.basic_win_stop_checkbox->setChecked(false);
  EXPECT_FALSE(w.basic_win_count_combo->isEnabled());

  w.advanced_operation_type_combo->setCurrentIndex(1);
  EXPECT_TRUE(w.ninja_area->isVisible());
  EXPECT_FALSE(w.coordinate_area->isVisible());
  EXPECT_TRUE(printed.contains("已选择释放固定忍者奥义，请选择要释放奥义的忍者"));
  w.advanced_operation_type_combo->setCurrentIndex(2);
  EXPECT_FALSE(w.ninja_area->isVisible());
  EXPECT_TRUE(w.coordinate_area->isVisible());
  printed.clear();
  w.advanced_operation_type_combo->setCurrentIndex(0);
  EXPECT_FALSE(w.ninja_area->isVisible());
  EXPECT_FALSE(w.coordinate_area->isVisible());
  EXPECT_TRUE(printed.lines().empty());

  // Ticking the beg option loads the templates in place of the placeholder;
  // unticking keeps them; ticking again reloads them.
  EXPECT_EQ(w.advanced_beg_template_combo->count(), 1);
  EXPECT_FALSE(w.advanced_beg_template_combo->currentData().isValid());
  w.advanced_beg_checkbox->setChecked(true);
  EXPECT_TRUE(w.advanced_beg_template_combo->isEnabled());
  EXPECT_EQ(w.advanced_beg_template_combo->count(), 2);
  EXPECT_EQ(w.advanced_beg_template_combo->currentData().toString(), "求饶-认输表情");
  w.advanced_beg_checkbox->setChecked(false);
  EXPECT_FALSE(w.advanced_beg_template_combo->isEnabled());
  EXPECT_EQ(w.advanced_beg_template_combo->count(), 2);
  w.advanced_beg_checkbox->setChecked(true);
  EXPECT_EQ(printed.count_prefix("已加载 2 个求饶模板"), 2u);
}

TEST_F(MainWindowTest, TheChosenListsHoldOneEntry) {
  MainWindow& w = open();
  testing::PrintCapture printed;
  ASSERT_EQ(w.available_ninja_list->count(), 9);
  EXPECT_EQ(w.available_ninja_list->item(0)->text(), "带土 (1001)");
  EXPECT_EQ(w.available_ninja_list->item(0)->data(Qt::UserRole).toString(), "ninjia_1001.png");
  w.add_ninjas();  // nothing selected: nothing happens
  EXPECT_EQ(w.selected_ninja_list->count(), 0);
  EXPECT_TRUE(printed.lines().empty());
  w.available_ninja_list->item(1)->setSelected(true);
  w.add_ninjas();
  w.available_ninja_list->clearSelection();
  w.available_ninja_list->item(3)->setSelected(true);
  w.add_ninjas();
  ASSERT_EQ(w.selected_ninja_list->count(), 1);
  EXPECT_EQ(w.selected_ninja_list->item(0)->text(), w.available_ninja_list->item(3)->text());
  EXPECT_EQ(printed.count_prefix("已添加 1 个忍者到选择列表（限制只能添加一个）"), 2u);
  w.remove_ninjas();
  EXPECT_TRUE(printed.contains("已移除 0 个忍者"));
  w.selected_ninja_list->item(0)->setSelected(true);
  w.remove_ninjas();
  EXPECT_TRUE(printed.contains("已移除 1 个忍者"));
  EXPECT_EQ(w.selected_ninja_list->count(), 0);

  ASSERT_EQ(w.available_script_list->count(), 7);
  w.available_script_list->item(0)->setSelected(true);
  w.add_scripts();
  EXPECT_EQ(w.selected_script_list->item(0)->data(Qt::UserRole).toString(), "1手断1手");
}

TEST_F(MainWindowTest, OnlyTheListedChangesSave) {
  MainWindow& w = open();
  testing::PrintCapture printed;
  w.timer_shutdown_combo->setCurrentIndex(3);  // 2 hours: not saved by itself
  w.adb_path_input->setText("/opt/adb");
  w.obito_ultimate_checkbox->setChecked(true);
  w.seal_full_daily_checkbox->setChecked(true);
  EXPECT_FALSE(fs::exists(config_path()));
  w.arena_match_mode_combo->setCurrentIndex(1);
  ASSERT_TRUE(fs::exists(config_path()));
  EXPECT_TRUE(printed.contains("配置已保存"));
  const auto file = saved();
  EXPECT_EQ(file["timer_shutdown_seconds"], 7200);
  EXPECT_EQ(file["arena_battle_mode"], "entertainment");
  EXPECT_EQ(file["adb_path"], "/opt/adb");
  EXPECT_EQ(file["obito_ultimate"], true);
  EXPECT_EQ(file.size(), kConfigKeys.size());  // every key, none more

  printed.clear();
  w.force_sweep_checkbox->setChecked(true);  // not stored, but it saves the rest
  EXPECT_EQ(printed.count_prefix("配置已保存"), 1u);
  w.startup_toggle->click();
  EXPECT_TRUE(printed.contains("登录动画已关闭，下次启动生效"));
  EXPECT_EQ(saved()["startup_animation"], false);
  w.tow_password_input->setText("123456");
  EXPECT_EQ(saved()["tow_password"], "");  // typing alone does not save
  emit w.tow_password_input->editingFinished();
  const std::string stored = saved()["tow_password"];
  EXPECT_FALSE(stored.empty());
  EXPECT_EQ(stored.find("123456"), std::string::npos);
  for (const auto& line : printed.lines())
    EXPECT_EQ(line.find("123456"), std::string::npos) << line;
}

TEST_F(MainWindowTest, LoadingFillsTheWidgetsWithoutSaving) {
  write_config(R"({"adb_path": "/sdk/adb", "tow_password": "abcdefgh",
                   "startup_animation": {"enabled": false, "seconds": 6},
                   "sa_country": "月之国", "arena_max_matches": "5", "timer_shutdown_seconds": 10,
                   "attack_strategy": "rewards", "haijiao_5x_event": "1,1,3"})");
  const auto before = fs::last_write_time(config_path());
  MainWindow& w = open();
  EXPECT_EQ(w.adb_path_input->text(), "/sdk/adb");
  EXPECT_EQ(w.tow_password_input->text(), "abcdef");
  EXPECT_FALSE(w.startup_toggle->isChecked());
  EXPECT_EQ(w.startup_toggle->text(), "登录动画 · 关");
  EXPECT_EQ(w.sa_country_combo->currentText(), "波之国");
  EXPECT_EQ(w.arena_max_matches_combo->currentData().toInt(), 5);
  EXPECT_EQ(w.timer_shutdown_combo->currentText(), "10 秒 (测试)");
  EXPECT_EQ(w.attack_strategy_combo->currentData().toString(), "rewards");
  EXPECT_EQ(w.settings().haijiao_5x_event, "1,1,3");  // a retired key: the model keeps it
  const QString log = w.log_text();
  EXPECT_TRUE(log.contains("已加载配置: ADB路径 = /sdk/adb"));
  EXPECT_FALSE(log.contains("配置已保存"));
  EXPECT_FALSE(log.contains("登录动画已"));
  EXPECT_EQ(fs::last_write_time(config_path()), before);
  // The first device listing used the loaded path.
  EXPECT_EQ(runner->joined_calls().front(), "/sdk/adb devices");

  // The next save writes the plain start-up value, six password characters, protected.
  w.attack_strategy_combo->setCurrentIndex(0);
  const auto file = saved();
  EXPECT_EQ(file["startup_animation"], false);
  EXPECT_EQ(file["haijiao_5x_event"], "1,1,3");
  KeyFileSecretStore keys((folder / "secret.key").string());
  EXPECT_EQ(keys.unprotect(file["tow_password"]), "abcdef");
}

}  // namespace
}  // namespace quillet::ui

namespace quillet::ui {
namespace {

TEST_F(MainWindowTest, TheCloseDialogAsksAndCancelKeepsTheWindow) {
  MainWindow& w = open();
  QString title, danger;
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<ConfirmDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    title = dialog->findChild<QLabel*>("dialogTitle")->text();
    danger = dialog->confirm_button->objectName();
    dialog->cancel_button->click();
  });
  w.close();
  EXPECT_EQ(title, "退出Quillet");
  EXPECT_EQ(danger, "dialogDanger");
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.closing);
}

}  // namespace
}  // namespace quillet::ui
