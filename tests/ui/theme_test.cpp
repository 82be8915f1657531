// The theme as drawn: legible ink, disabled and ticked states, themed
// controls, the log view's scrolling and the dialog's corners.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTextEdit>
#include <set>

#include "pixel_probe.h"
#include "platform/print_sink.h"
#include "platform/program_names.h"
#include "ui/main_window/executable_filter.h"
#include "ui/style/style_sheet.h"
#include "ui/widgets/capsule_tabs.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/page_header.h"
#include "utils/resource_path.h"
#include "window_fixture.h"

namespace quillet::ui {
namespace {

const QColor kInk("#342d28");
const QColor kPaper("#fffaf0");
const QColor kJade("#3e8a69");

using ThemeTest = MainWindowTest;

TEST_F(ThemeTest, TheSessionViewIsLightInkBesideItsLabels) {
  MainWindow& w = open();
  select("竞技场功能", "基础自动挂机");
  w.console_tabs->set_current(1, true);
  QApplication::processEvents();
  ASSERT_EQ(w.console_stack->currentWidget(), w.session_view);
  const QColor panel = commonest_colour(painted(w.session_view));
  EXPECT_LT(luminance(panel), 0.05) << panel.name().toStdString();  // an ink panel

  std::vector<QWidget*> texts{w.timer_shutdown_checkbox};
  for (const auto& [key, value] : w.session_facts)
    texts.push_back(value);
  for (QWidget* text : texts) {
    SCOPED_TRACE(text->objectName().toStdString() + " " +
                 text->property("text").toString().toStdString());
    const QColor ink = text->palette().color(text->foregroundRole());
    EXPECT_GE(contrast_ratio(ink, panel), 4.5) << ink.name().toStdString();
  }
  // The values start right beside the widest key, all at one edge.
  int keys_right = 0;
  for (QLabel* key : w.session_view->findChildren<QLabel*>("factKey"))
    keys_right = std::max(keys_right, key->geometry().right());
  for (const auto& [key, value] : w.session_facts) {
    SCOPED_TRACE(key.toStdString());
    EXPECT_EQ(value->x(), w.session_facts.begin()->second->x());
    EXPECT_LE(value->x() - keys_right, 30);
  }
}

// A control's ink against its own background, enabled and disabled.
struct StateCase {
  const char* name;
  std::function<QWidget*(MainWindow&)> widget;
  std::function<void(MainWindow&, bool)> enable;
};

TEST_F(ThemeTest, DisabledControlsAreDrawnFaded) {
  MainWindow& w = open();
  const std::vector<StateCase> cases{
      {"win-count picker",
       [this](MainWindow& m) {
         select("竞技场功能", "基础自动挂机");
         return m.basic_win_count_combo;
       },
       [](MainWindow& m, bool on) { m.basic_win_stop_checkbox->setChecked(on); }},
      {"beg-template picker",
       [this](MainWindow& m) {
         select("竞技场功能", "高阶自定义挂机");
         return m.advanced_beg_template_combo;
       },
       [](MainWindow& m, bool on) { m.advanced_beg_checkbox->setChecked(on); }},
      {"duration picker",
       [this](MainWindow& m) {
         select("竞技场功能", "基础自动挂机");
         m.console_tabs->set_current(1, true);
         return m.timer_shutdown_combo;
       },
       // A running countdown holds the duration.
       [](MainWindow& m, bool on) { m.timer_shutdown_checkbox->setChecked(!on); }},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* widget = c.widget(w);
    c.enable(w, true);
    QApplication::processEvents();
    ASSERT_TRUE(widget->isEnabled());
    const double enabled = ink_contrast(painted(widget));
    c.enable(w, false);
    QApplication::processEvents();
    ASSERT_FALSE(widget->isEnabled());
    const double disabled = ink_contrast(painted(widget));
    EXPECT_GE(enabled, 7.0);
    EXPECT_LE(disabled, 3.5);
  }
}

TEST_F(ThemeTest, TheRetiredSummerEntriesAreGreyed) {
  MainWindow& w = open();
  auto entry_contrasts = [&](const QString& function) {
    select(function);
    QApplication::processEvents();
    const QImage list = painted(w.script_list->viewport());
    std::vector<double> contrasts;
    for (int row = 0; row < w.script_list->count(); ++row) {
      QListWidgetItem* item = w.script_list->item(row);
      if (item != w.script_list->currentItem())  // the current entry is inverted
        contrasts.push_back(ink_contrast(list, w.script_list->visualItemRect(item)));
    }
    return contrasts;
  };
  const auto summer = entry_contrasts(Navigation::function_names()[6]);
  ASSERT_EQ(summer.size(), 4u);
  for (double contrast : summer)
    EXPECT_LE(contrast, 3.0);
  for (double contrast : entry_contrasts("日常任务"))
    EXPECT_GE(contrast, 7.0);
}

TEST_F(ThemeTest, ATickedCheckBoxShowsItsTick) {
  MainWindow& w = open();
  select("竞技场功能", "基础自动挂机");
  QCheckBox* box = w.basic_stop_on_3_losses_checkbox;
  auto indicator = [box] {
    QStyleOptionButton option;
    option.initFrom(box);
    return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
  };
  QApplication::processEvents();
  const QImage clear = painted(box);
  box->setChecked(true);
  QApplication::processEvents();
  const QImage ticked = painted(box);
  ASSERT_FALSE(indicator().isEmpty());
  EXPECT_EQ(pixels_near(clear, indicator(), kJade), 0);
  EXPECT_GE(pixels_near(ticked, indicator(), kJade), 40);
  // The tick: paper-coloured strokes on the jade box.
  const QRect inner = indicator().adjusted(3, 3, -3, -3);
  EXPECT_GE(pixels_near(ticked, inner, kPaper, 60), 6);
  EXPECT_GE(pixels_near(ticked, inner, kJade), 10);
}

TEST_F(ThemeTest, ThePickListsUseThePaperAndTheInkSelection) {
  MainWindow& w = open();
  select("竞技场功能", "高阶自定义挂机");
  for (int type : {1, 2}) {
    w.advanced_operation_type_combo->setCurrentIndex(type);
    QListWidget* list = type == 1 ? w.available_ninja_list : w.available_script_list;
    SCOPED_TRACE(type);
    QApplication::processEvents();
    ASSERT_GE(list->count(), 2);
    list->setCurrentRow(0);
    QApplication::processEvents();
    const QImage image = painted(list->viewport());
    EXPECT_EQ(commonest_colour(image, list->visualItemRect(list->item(0))), kInk);
    EXPECT_EQ(commonest_colour(image, list->visualItemRect(list->item(1))), kPaper);
  }
}

TEST_F(ThemeTest, DropDownArrowsAreDrawnInTheTheme) {
  MainWindow& w = open();
  select("竞技场功能", "基础自动挂机");
  QApplication::processEvents();
  struct Case {
    QComboBox* combo;
    QColor field, arrow;
  };
  for (const Case& c : {Case{w.ui_mode_combo, QColor("#3d352f"), QColor("#d7cbbb")},
                        Case{w.arena_match_mode_combo, QColor("#ffffff"), QColor("#6f6154")}}) {
    SCOPED_TRACE(c.combo->objectName().toStdString() + c.combo->currentText().toStdString());
    QStyleOptionComboBox option;
    option.initFrom(c.combo);
    const QRect button = c.combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                          QStyle::SC_ComboBoxArrow, c.combo);
    ASSERT_FALSE(button.isEmpty());
    const QImage image = painted(c.combo);
    const int area = button.width() * button.height();
    // The field's own colour around a chevron in the theme's ink, no grey box.
    EXPECT_GE(pixels_near(image, button, c.field, 12), area * 6 / 10);
    EXPECT_GE(pixels_near(image, button, c.arrow, 40), 4);
  }
}

TEST_F(ThemeTest, TheVersionPillHasRoundCorners) {
  MainWindow& w = open();
  auto* pill = w.title_bar->findChild<QLabel*>("versionPill");
  ASSERT_TRUE(pill);
  const QImage bar = painted(w.title_bar);
  const QRect box = pill->geometry();
  const QColor fill("#3d352f"), title("#2b2521");
  EXPECT_EQ(bar.pixelColor(box.center()), fill);
  for (const QPoint& corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
    EXPECT_LE(colour_distance(bar.pixelColor(corner), title), 12);
}

TEST_F(ThemeTest, TheLogViewOpensAtItsNewestLineFullyShown) {
  MainWindow& w = open();
  // Lines arrive while the workbench, and with it the log view, is hidden.
  for (int i = 0; i < 60; ++i)
    print("第" + std::to_string(i) + "行");
  QApplication::processEvents();
  select("竞技场功能", "基础自动挂机");
  QApplication::processEvents();
  QScrollBar* bar = w.log_view->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  QTextCursor end(w.log_view->document());
  end.movePosition(QTextCursor::End);
  const QRect last = w.log_view->cursorRect(end);
  EXPECT_GE(last.top(), 0);
  EXPECT_LE(last.bottom(), w.log_view->viewport()->height());

  // A reader who scrolled back keeps the place while the view is resized.
  bar->setValue(0);
  w.resize(w.width(), w.height() - 60);
  QApplication::processEvents();
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(ThemeTest, TheConfirmDialogIsCutToItsCard) {
  MainWindow& w = open();
  ConfirmDialog dialog("退出Quillet", "正在运行的脚本会被停止。", "退出", "取消", true, &w);
  dialog.show();
  QApplication::processEvents();
  // Nothing translucent to turn black without a compositor: the corners are
  // simply not part of the window.
  EXPECT_FALSE(dialog.testAttribute(Qt::WA_TranslucentBackground));
  const QRegion shape = dialog.mask();
  const QRect r = dialog.rect();
  for (const QPoint& corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
    EXPECT_FALSE(shape.contains(corner));
  EXPECT_TRUE(shape.contains(r.center()));
  EXPECT_TRUE(shape.contains(QPoint(r.center().x(), r.top())));
  EXPECT_TRUE(shape.contains(QPoint(r.left(), r.center().y())));
  dialog.reject();
}

TEST_F(ThemeTest, OverviewHeadersSitWhereTheWorkbenchHeaderSits) {
  MainWindow& w = open();
  auto header_at = [&](QWidget* page) {
    w.page_stage->setCurrentWidget(page);
    QApplication::processEvents();
    auto* header = page->findChild<PageHeader*>();
    EXPECT_TRUE(header);
    auto* kicker = header ? header->findChild<QLabel*>("pageKicker") : nullptr;
    return kicker ? kicker->mapTo(w.page_stage, QPoint(0, 0)) : QPoint(-1, -1);
  };
  const QPoint workbench = header_at(w.workbench_page);
  EXPECT_EQ(header_at(w.home_page), workbench);
  EXPECT_EQ(header_at(w.announcement_page), workbench);
}

// The Windows style fills a scroll bar's track with a checker unless the
// sheet gives the track a background of its own.
TEST(ScrollBarTrackTest, IsOneColourUnderTheWindowsStyle) {
  const QString before = QApplication::style()->objectName();
  QApplication::setStyle("Windows");
  ASSERT_EQ(QApplication::style()->objectName().toLower(), "windows");
  {
    QWidget page;
    page.setStyleSheet(QString::fromStdString(
        theme_text(get_resource_path("assets/styles/theme.qss"), get_resource_path("assets"))));
    page.resize(40, 300);
    auto* bar = new QScrollBar(Qt::Vertical, &page);
    bar->setRange(0, 1000);
    bar->setPageStep(10);
    bar->setGeometry(0, 0, 10, 300);
    page.show();
    QApplication::processEvents();
    const QImage image = painted(bar);
    // Below the handle, which sits at the top.
    std::set<QRgb> track;
    for (int y = 100; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        track.insert(image.pixel(x, y));
    EXPECT_EQ(track.size(), 1u);
  }
  QApplication::setStyle(before);
}

TEST(ExecutableFilterTest, ThePickerListsProgramsAndFolders) {
  const fs::path folder =
      fs::temp_directory_path() / ("quillet-picker-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "platform-tools");
  for (const char* name : {"adb", "adb.exe", "notes.txt"})
    std::ofstream(folder / name) << "x";
  fs::permissions(folder / "adb", fs::perms::owner_all);
  fs::permissions(folder / "adb.exe", fs::perms::owner_all);
  fs::permissions(folder / "notes.txt", fs::perms::owner_read | fs::perms::owner_write);

  const ExecutableFilter filter = executable_file_filter();
  const QRegularExpression patterns(R"(\(([^)]*)\))");
  const QStringList names = patterns.match(filter.name_filter).captured(1).split(' ');
  const QStringList listed =
      QDir(QString::fromStdString(folder.string())).entryList(names, filter.entries, QDir::Name);
  // Without the execute-permission rule only the ".exe" name is a program.
  EXPECT_EQ(listed, executable_names().needs_execute_permission
                        ? (QStringList{"adb", "adb.exe", "platform-tools"})
                        : (QStringList{"adb.exe", "platform-tools"}));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace quillet::ui
