// The template studio in the page stage: its folders, the chosen device's
// screen and the picture it opens.
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>

#include "adb/screenshot.h"
#include "ui/main_window/main_window.h"
#include "ui/template_studio/template_studio_page.h"
#include "ui/widgets/confirm_dialog.h"

namespace quillet::ui {

TemplateStudioPage* MainWindow::build_template_studio_page() {
  StudioServices studio;
  studio.folders = services_.templates;
  studio.choose_image = services_.choose_studio_image;
  studio.choose_pack_to_save = [](QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, "导出模板包", "quillet-templates.zip",
                                        "ZIP (*.zip)");
  };
  studio.choose_pack_to_open = [](QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, "导入模板包", {}, "ZIP (*.zip)");
  };
  studio.confirm_import = [](QWidget* parent, const QString& text) {
    ConfirmDialog dialog("导入模板包", text, "导入", "取消", false, parent);
    return dialog.exec() == QDialog::Accepted;
  };
  // The device and the adb path as the rail shows them at the moment of the
  // capture, through the window's runtime like every other capture.
  studio.capture = [this] {
    StudioServices::Capture captured;
    const std::string device = device_combo->currentText().trimmed().toStdString();
    if (device.empty()) {
      captured.error = "请选择设备（若列表为空，请先验证 ADB 路径并刷新设备）";
      return captured;
    }
    const QString field = adb_path_input->text().trimmed();
    Screenshot shot(field.isEmpty() ? "adb" : field.toStdString(), device, std::nullopt,
                    services_.runtime);
    if (auto frame = shot.capture_frame()) {
      captured.frame = frame->clone();  // the capture's buffer is the thread's to reuse
      captured.source = "设备 " + device;
    } else {
      captured.error = "截图失败";
    }
    return captured;
  };
  return new TemplateStudioPage(std::move(studio), page_stage);
}

}  // namespace quillet::ui
