// The window against quillet-simdevice through Debian's adb, under a real X
// server: the device panel, the tools, the debugging tasks and a match.
#include <gtest/gtest.h>
#include <unistd.h>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "e2e_fixture.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/navigation.h"
#include "ui/main_window/status_lamp.h"
#include "ui/template_studio/capture_canvas.h"
#include "ui/template_studio/template_studio_page.h"
#include "ui/template_studio/template_tree.h"

namespace quillet::e2e {
namespace {

namespace fs = std::filesystem;
using ui::MainWindow;

class WindowE2eTest : public E2eTest {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("quillet-window-e2e-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    previous_dir = fs::current_path();
    fs::current_path(folder);  // the tools write their pictures here
  }
  void TearDown() override {
    window.reset();
    fs::current_path(previous_dir);
    fs::remove_all(folder);
    E2eTest::TearDown();
  }
  MainWindow& open() {
    ui::WindowServices services = ui::WindowServices::system();
    services.templates.user = (folder / "user_templates").string();
    services.config_path = (folder / "config.json").string();
    services.secrets = std::make_shared<KeyFileSecretStore>((folder / "secret.key").string());
    services.end_process = [] {};
    window = std::make_unique<MainWindow>(services);
    window->show();
    QApplication::processEvents();
    return *window;
  }
  // Clicks a button as a user does: scrolled into view first, so that the
  // press lands on it and not on the window's resizing border.
  static void click(QPushButton* button) {
    QApplication::processEvents();  // laid out with what the last click showed
    for (QWidget* up = button->parentWidget(); up; up = up->parentWidget()) {
      if (auto* area = qobject_cast<QScrollArea*>(up)) {
        area->ensureWidgetVisible(button);
        break;
      }
    }
    QApplication::processEvents();
    QTest::mouseClick(button, Qt::LeftButton);
  }
  bool log_shows(const QString& text, int seconds) {
    return QTest::qWaitFor([&] { return window->log_text().contains(text); }, seconds * 1000);
  }
  void select(const QString& function, const QString& script) {
    window->select_function(ui::Navigation::function_names().indexOf(function));
    auto found = window->script_list->findItems(script, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    window->script_list->setCurrentItem(found[0]);
  }

  fs::path folder, previous_dir;
  std::unique_ptr<MainWindow> window;
};

TEST_F(WindowE2eTest, TheWindowFindsValidatesAndPlaysTheSimulatedDevice) {
  ASSERT_TRUE(start(demo_scenario())) << bed->failure();
  MainWindow& w = open();
  const QString serial = QString::fromStdString(bed->serial());
  QTest::mouseClick(w.refresh_button, Qt::LeftButton);
  EXPECT_EQ(w.device_combo->findText(serial), 0);
  EXPECT_EQ(w.device_lamp->value(), "已连接");

  QTest::mouseClick(w.validate_button, Qt::LeftButton);
  EXPECT_FALSE(w.validate_button->isEnabled());
  ASSERT_TRUE(log_shows("ADB路径验证成功，ADB服务已启动", 30)) << w.log_text().toStdString();
  EXPECT_TRUE(w.validate_button->isEnabled());
  EXPECT_EQ(w.adb_lamp->value(), "正常");
  std::ifstream saved(folder / "config.json");
  ASSERT_TRUE(saved.good());
  EXPECT_EQ(nlohmann::json::parse(saved)["adb_path"], "adb");

  // The window opens on the home page; the console with its tools belongs to
  // the workbench, as it does for a user.
  w.select_function(ui::Navigation::function_names().indexOf("ADB连接调试功能"));
  ASSERT_TRUE(w.screenshot_button->isVisible());
  QTest::mouseClick(w.screenshot_button, Qt::LeftButton);
  ASSERT_TRUE(log_shows("截图已保存到: screenshot_", 30)) << w.log_text().toStdString();
  bool picture = false;
  for (const auto& item : fs::directory_iterator(folder))
    picture |= item.path().filename().string().rfind("screenshot_", 0) == 0;
  EXPECT_TRUE(picture);

  select("ADB连接调试功能", "连接测试");
  QTest::mouseClick(w.run_button, Qt::LeftButton);
  EXPECT_TRUE(log_shows("设备连接正常", 30));
  select("ADB连接调试功能", "识别一手测试");
  QTest::mouseClick(w.run_button, Qt::LeftButton);
  EXPECT_TRUE(log_shows("裁剪的截图已保存到: first_turn_roi_", 30));
  EXPECT_TRUE(log_shows("未识别到一手或二手", 30));  // the preparation screen has neither

  select("竞技场功能", "基础自动挂机");
  QTest::mouseClick(w.run_button, Qt::LeftButton);
  EXPECT_TRUE(log_shows("已点击开始匹配", 60)) << w.log_text().toStdString();
  EXPECT_TRUE(log_shows("战斗胜利！", 180)) << w.log_text().toStdString();
  QTest::mouseClick(w.stop_button, Qt::LeftButton);
  EXPECT_TRUE(log_shows("竞技场自动战斗脚本已停止", 60)) << w.log_text().toStdString();
  EXPECT_EQ(w.status_pill->text(), "已停止");
}

TEST_F(WindowE2eTest, TheStudioCutsATemplateFromTheLiveScreenThatTheNextRunUses) {
  ASSERT_TRUE(start(demo_scenario())) << bed->failure();
  MainWindow& w = open();
  QTest::mouseClick(w.refresh_button, Qt::LeftButton);
  ASSERT_EQ(w.device_combo->currentText(), QString::fromStdString(bed->serial()));
  QTest::mouseClick(w.nav_buttons[ui::Navigation::function_names().indexOf("模板工坊")],
                    Qt::LeftButton);
  ui::TemplateStudioPage& studio = *w.template_studio_page;
  ASSERT_TRUE(studio.isVisible());

  // The arena's start button, cut where its guide puts it on the live screen.
  const std::string entry = "jjc/jjc_ready.png";
  click(studio.refresh_button);
  ASSERT_EQ(studio.canvas->image().size(), QSize(1280, 720)) << w.log_text().toStdString();
  ASSERT_TRUE(studio.choose_entry(entry));
  click(studio.cut_button);
  click(studio.test_button);
  EXPECT_TRUE(studio.result_label->text().contains("· 通过"))
      << studio.result_label->text().toStdString();
  EXPECT_TRUE(studio.result_label->text().contains("匹配度 "));
  click(studio.save_button);
  const fs::path saved = folder / "user_templates" / "jjc" / "jjc_ready.png";
  ASSERT_TRUE(fs::exists(saved)) << w.log_text().toStdString();
  EXPECT_EQ(studio.tree->mark_of(entry), ui::TemplateTree::kCustom);
  EXPECT_TRUE(studio.count_label->text().startsWith("已自定义 1 / "));

  // The next run finds its screen with the user's file.
  select("竞技场功能", "基础自动挂机");
  QTest::mouseClick(w.run_button, Qt::LeftButton);
  EXPECT_TRUE(log_shows("[模板] jjc: 使用 1 个自定义模板", 60)) << w.log_text().toStdString();
  EXPECT_TRUE(log_shows("已点击开始匹配", 60)) << w.log_text().toStdString();
  QTest::mouseClick(w.stop_button, Qt::LeftButton);
  EXPECT_TRUE(log_shows("竞技场自动战斗脚本已停止", 60)) << w.log_text().toStdString();

  QTest::mouseClick(w.nav_buttons[ui::Navigation::function_names().indexOf("模板工坊")],
                    Qt::LeftButton);
  ASSERT_TRUE(studio.choose_entry(entry));
  ASSERT_TRUE(studio.reset_button->isEnabled());
  click(studio.reset_button);
  EXPECT_FALSE(fs::exists(saved)) << studio.message_label->text().toStdString();
  EXPECT_EQ(studio.tree->mark_of(entry), ui::TemplateTree::kShipped);
}

}  // namespace
}  // namespace quillet::e2e

int main(int argc, char** argv) {
  qputenv("QLT_SKIP_UPDATE_CHECK", "1");
  qputenv("QLT_OFFLINE", "1");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
