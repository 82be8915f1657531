// The device panel, the console's tools and the debugging tasks, against a
// fake adb or the simulated device in virtual time.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <opencv2/imgcodecs.hpp>

#include "sim_session.h"
#include "support/sim_fixture.h"
#include "ui/main_window/status_lamp.h"
#include "ui/window_fixture.h"

namespace quillet::ui {
namespace {

using testing::FakeRunner;

class DeviceToolsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    previous_dir = fs::current_path();
    fs::current_path(folder);  // the tasks write their pictures here
  }
  void TearDown() override {
    window.reset();
    fs::current_path(previous_dir);
    MainWindowTest::TearDown();
  }
  // The window on a simulated device in virtual time.
  MainWindow& open_on(const std::string& scenario) {
    session = std::make_unique<sim::SimSession>(testing::session_for(scenario));
    customize = [this](WindowServices& services) { services.runtime = session->runtime; };
    return open();
  }
  QStringList lines_after(MainWindow& w, const std::function<void()>& act) {
    const int seen = log_lines(w).size();
    act();
    QApplication::processEvents();
    return log_lines(w).mid(seen);
  }

  fs::path previous_dir;
  std::unique_ptr<sim::SimSession> session;
};

TEST_F(DeviceToolsTest, AMissingPathFailsAtOnce) {
  MainWindow& w = open();
  w.adb_path_input->setText("  ");
  EXPECT_EQ(lines_after(w, [&] { w.validate_adb_path(); }),
            QStringList{"ADB路径不存在，请检查路径是否正确"});
  EXPECT_EQ(w.adb_lamp->value(), "异常");
  EXPECT_TRUE(w.validate_button->isEnabled());
}

TEST_F(DeviceToolsTest, AValidationThatPassesSavesAndListsAgain) {
  runner->answer("adb version", FakeRunner::exited(0, "Android Debug Bridge version 1.0.41\n"));
  MainWindow& w = open();
  const QStringList lines = lines_after(w, [&] {
    w._run_adb_validation("adb");  // the thread's body, here; its signal comes queued
  });
  EXPECT_EQ(lines.mid(0, 3),
            (QStringList{"ADB路径验证成功，ADB服务已启动", "已更新ADB路径: adb", "配置已保存"}));
  EXPECT_TRUE(lines.contains("设备列表已更新，共检测到 1 个设备"));
  EXPECT_EQ(w.adb_lamp->value(), "正常");
  EXPECT_TRUE(fs::exists(config_path()));

  runner->answers.erase("adb version");
  runner->answer("adb version", FakeRunner::exited(1, "", "broken"));
  EXPECT_EQ(lines_after(w, [&] { w._run_adb_validation("adb"); }),
            QStringList{"ADB路径验证失败，请检查路径是否正确或ADB服务是否能正常启动"});
  EXPECT_EQ(w.adb_lamp->value(), "异常");
}

TEST_F(DeviceToolsTest, ARefreshWithoutDevicesShowsBothLamps) {
  MainWindow& w = open();
  runner->answers.erase("adb devices");
  runner->answer("adb devices", FakeRunner::exited(0, "List of devices attached\n\n"));
  const QStringList lines = lines_after(w, [&] { w.update_device_list(); });
  EXPECT_EQ(lines.first(), "正在更新设备列表...");
  EXPECT_EQ(lines.last(), "未检测到设备(尝试验证路径启动ADB服务)");
  EXPECT_EQ(w.device_lamp->value(), "未连接");
  EXPECT_EQ(w.adb_lamp->value(), "正常");
  EXPECT_EQ(lines_after(w, [&] { w.take_screenshot(); }), QStringList{"请选择设备"});
}

TEST_F(DeviceToolsTest, EndingAdbStopsOnlyItsServer) {
  MainWindow& w = open();
  runner->answer("/no/adb kill-server", FakeRunner::not_started("无法启动 /no/adb"));
  w.adb_path_input->setText("/no/adb");
  EXPECT_EQ(lines_after(w, [&] { w.kill_adb(); }),
            (QStringList{"正在结束ADB进程...", "结束ADB异常: 无法启动 /no/adb"}));
  w.adb_path_input->setText("");
  EXPECT_EQ(lines_after(w, [&] { w.kill_adb(); }),
            (QStringList{"正在结束ADB进程...", "ADB服务已结束"}));
  for (const auto& call : runner->joined_calls())
    EXPECT_EQ(call.find("taskkill"), std::string::npos) << call;
}

TEST_F(DeviceToolsTest, TheDebuggingTasksReportOnTheSimulatedDevice) {
  MainWindow& w = open_on(testing::demo_scenario());
  select("ADB连接调试功能", "连接测试");
  EXPECT_TRUE(lines_after(w, [&] { w.start_script(); }).contains("设备连接正常"));
  select("ADB连接调试功能", "鼠标点击测试");
  EXPECT_TRUE(lines_after(w, [&] { w.start_script(); }).contains("鼠标点击测试成功"));
  EXPECT_EQ(testing::taps_of(*session->device).back(), "500,500");
  select("ADB连接调试功能", "截图测试");
  EXPECT_TRUE(
      lines_after(w, [&] { w.start_script(); }).contains("截图测试成功，保存到: screenshot.png"));
  EXPECT_TRUE(fs::exists(folder / "screenshot.png"));
  select("ADB连接调试功能", "坐标脚本调试");
  EXPECT_TRUE(
      lines_after(w, [&] { w.start_script(); }).contains("请在高阶模式设置中选择要执行的坐标脚本"));

  select("ADB连接调试功能", "识别一手测试");
  const QStringList lines = lines_after(w, [&] { w.start_script(); });
  ASSERT_GE(lines.size(), 2);
  ASSERT_TRUE(lines[lines.size() - 2].startsWith("裁剪的截图已保存到: first_turn_roi_"));
  const std::string crop = lines[lines.size() - 2].mid(11).toStdString();
  const cv::Mat saved = cv::imread((folder / crop).string());
  EXPECT_EQ(saved.cols, 50);
  EXPECT_EQ(saved.rows, 270);
  EXPECT_EQ(lines.last(), "未识别到一手或二手");
}

TEST_F(DeviceToolsTest, TheFirstTurnCropNeedsTheWholeStrip) {
  MainWindow& w = open_on(testing::test_scenario("small_screen.json"));
  select("ADB连接调试功能", "识别一手测试");
  EXPECT_EQ(lines_after(w, [&] { w.start_script(); }).last(),
            "裁剪区域超出图像范围，图像尺寸: 540x560");
  for (const auto& item : fs::directory_iterator(folder))
    EXPECT_EQ(item.path().filename().string().rfind("first_turn_roi_", 0), std::string::npos);
}

}  // namespace
}  // namespace quillet::ui
