#include "ui/style/style_sheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include "platform/print_sink.h"
#include "utils/resource_path.h"

namespace quillet::ui {

std::string theme_text(const std::string& qss_file, const std::string& assets_dir) {
  QFile file(QString::fromStdString(qss_file));
  if (!file.open(QIODevice::ReadOnly))
    return {};
  QString text = QString::fromUtf8(file.readAll());
  const QString assets =
      QDir::fromNativeSeparators(QFileInfo(QString::fromStdString(assets_dir)).absoluteFilePath());
  text.replace("{ASSETS}", assets);
  return text.toStdString();
}

bool load_style_sheet(QWidget& window, const std::string& qss_file, const std::string& assets_dir) {
  if (!QFileInfo(QString::fromStdString(qss_file)).isFile()) {
    print("样式文件不存在: " + qss_file);
    return false;
  }
  QFile file(QString::fromStdString(qss_file));
  if (!file.open(QIODevice::ReadOnly)) {
    print("加载样式失败: " + file.errorString().toStdString());
    return false;
  }
  window.setStyleSheet(QString::fromStdString(theme_text(qss_file, assets_dir)));
  print("主题样式加载成功");
  return true;
}

bool load_style_sheet(QWidget& window) {
  return load_style_sheet(window, get_resource_path("assets/styles/theme.qss"),
                          get_resource_path("assets"));
}

}  // namespace quillet::ui
