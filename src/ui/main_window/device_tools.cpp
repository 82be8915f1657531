// The device side: the ADB manager for the path field, the validation on a
// thread of its own, the device list, the two console tools and the
// debugging tasks.
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <thread>

#include "adb/adb_timeouts.h"
#include "image_recognition/image_conversion.h"
#include "image_recognition/image_recognizer.h"
#include "platform/print_sink.h"
#include "platform/program_names.h"
#include "scripts/arena/first_turn_strip.h"
#include "scripts/common/script_text.h"
#include "scripts/coordinate_script_executor.h"
#include "ui/main_window/main_window.h"
#include "utils/resource_path.h"

namespace quillet::ui {

namespace {

std::string unix_seconds() {
  return std::to_string(QDateTime::currentSecsSinceEpoch());
}

}  // namespace

void MainWindow::update_adb_manager() {
  const std::string path = adb_path_input->text().trimmed().toStdString();
  adb_manager = std::make_unique<ADBManager>(path, services_.runtime);
  print("已更新ADB路径: " + path);
}

void MainWindow::update_device_list() {
  if (!adb_manager) {
    print("ADB管理器未初始化");
  } else {
    try {
      print("正在更新设备列表...");
      const auto devices = adb_manager->get_devices();
      adb_ok = true;
      device_combo->clear();
      for (const auto& serial : devices)
        device_combo->addItem(QString::fromStdString(serial));
      if (!devices.empty()) {
        print("设备列表已更新，共检测到 " + std::to_string(devices.size()) + " 个设备");
      } else {
        print("未检测到设备(尝试验证路径启动ADB服务)");
      }
    } catch (const std::exception& failure) {
      adb_ok = false;
      print(std::string("更新设备列表失败: ") + failure.what());
    }
  }
  _refresh_status_lamps();
  refresh_session_view();
}

void MainWindow::validate_adb_path() {
  const std::string path = adb_path_input->text().trimmed().toStdString();
  std::error_code missing;
  if (path != "adb" &&
      (path.empty() || !std::filesystem::exists(std::filesystem::u8path(path), missing))) {
    print("ADB路径不存在，请检查路径是否正确");
    adb_ok = false;
    _refresh_status_lamps();
    return;
  }
  print("正在验证ADB路径，请稍候...");
  validate_button->setEnabled(false);
  // The thread touches no widget; its outcome comes back through the signal.
  std::thread([this, path] { _run_adb_validation(path); }).detach();
}

void MainWindow::_run_adb_validation(const std::string& adb_path) {
  bool success = false;
  try {
    ADBManager manager(adb_path, services_.runtime);
    success = manager.validate_adb_path();
  } catch (...) {
    success = false;
  }
  emit _adb_validate_result(success, QString::fromStdString(adb_path));
}

void MainWindow::_on_adb_validate_result(bool success, const QString&) {
  validate_button->setEnabled(true);
  if (success) {
    adb_ok = true;
    print("ADB路径验证成功，ADB服务已启动");
    update_adb_manager();
    save_config();
    update_device_list();
  } else {
    adb_ok = false;
    print("ADB路径验证失败，请检查路径是否正确或ADB服务是否能正常启动");
  }
  _refresh_status_lamps();
}

void MainWindow::take_screenshot() {
  const QString device = device_combo->currentText();
  if (device.isEmpty()) {
    print("请选择设备");
    return;
  }
  Screenshot shot("adb", device.toStdString(), std::nullopt, services_.runtime);
  auto saved = shot.capture("screenshot_" + unix_seconds() + ".png");
  print(saved ? "截图已保存到: " + *saved : std::string("截图失败"));
}

void MainWindow::kill_adb() {
  print("正在结束ADB进程...");
  const QString field = adb_path_input->text().trimmed();
  const std::string path = field.isEmpty() ? "adb" : field.toStdString();
  const ProcessResult result =
      services_.runtime.runner->run({path, "kill-server"}, kAdbServerStartTimeout);
  if (!result.started) {
    print("结束ADB异常: " + result.error);
    return;
  }
  if (result.finished() && result.exit_code == 0) {
    print("ADB服务已结束");
  } else {
    print("结束ADB失败: " + decode_process_text(result.err.empty() ? result.error : result.err));
  }
  if (const auto force_kill = adb_force_kill_command(); !force_kill.empty()) {
    const ProcessResult killed = services_.runtime.runner->run(force_kill, kAdbServerStartTimeout);
    if (killed.started)
      print("已尝试强制结束adb.exe进程");
  }
}

void MainWindow::test_connection() {
  const bool connected =
      adb_manager && adb_manager->is_device_connected(device_combo->currentText().toStdString());
  print(connected ? "设备连接正常" : "设备连接异常");
}

void MainWindow::test_screenshot() {
  auto saved = screenshot->capture();
  print(saved ? "截图测试成功，保存到: " + *saved : std::string("截图测试失败"));
}

void MainWindow::test_mouse_click() {
  print(mouse->click(500, 500) ? "鼠标点击测试成功" : "鼠标点击测试失败");
}

void MainWindow::test_coordinate_script() {
  const std::string device = device_combo->currentText().toStdString();
  if (device.empty()) {
    print("请选择设备");
    return;
  }
  if (selected_script_list->count() == 0) {
    print("请在高阶模式设置中选择要执行的坐标脚本");
    return;
  }
  CoordinateScriptExecutor executor(device, adb_path_input->text().trimmed().toStdString(),
                                    std::nullopt, "assets/scripts", "coordinate_scripts.json",
                                    _run_runtime());
  executor.start();
  for (int i = 0; i < selected_script_list->count(); ++i) {
    const std::string name =
        selected_script_list->item(i)->data(Qt::UserRole).toString().toStdString();
    print("开始执行坐标脚本: " + name);
    print("坐标脚本 " + name + (executor.execute_script(name) ? " 执行成功" : " 执行失败"));
  }
  executor.stop();
  print("坐标脚本调试完成");
}

void MainWindow::test_first_turn_recognition() {
  try {
    ImageRecognizer recognizer("assets/templates/jjc", _run_runtime());
    auto captured = screenshot->capture_to_memory();
    if (!captured) {
      print("截图失败");
      return;
    }
    auto frame = pil_to_cv2(captured);
    if (!frame) {
      print("图像转换失败");
      return;
    }
    if (!first_turn_strip_fits(*frame)) {
      print("裁剪区域超出图像范围，图像尺寸: " + std::to_string(frame->cols) + "x" +
            std::to_string(frame->rows));
      return;
    }
    const cv::Mat roi = (*frame)(kFirstTurnStrip).clone();
    const std::string file = "first_turn_roi_" + unix_seconds() + ".png";
    cv::imwrite(file, roi);
    print("裁剪的截图已保存到: " + file);
    if (auto first = recognizer.recognize(roi, kFirstTurnTemplate, 0.7)) {
      print("识别到一手，置信度: " + format_confidence(first->confidence));
    } else if (auto second = recognizer.recognize(roi, kSecondTurnTemplate, 0.7)) {
      print("识别到二手，置信度: " + format_confidence(second->confidence));
    } else {
      print("未识别到一手或二手");
    }
  } catch (const std::exception& failure) {
    print(std::string("识别一手测试失败: ") + failure.what());
    std::fprintf(stderr, "识别一手测试失败: %s\n", failure.what());
  }
}

}  // namespace quillet::ui
