// The studio's template packs: the user's templates exported as a zip, and a
// pack imported after showing what it replaces.
#include <QPushButton>

#include "ui/template_studio/template_studio_page.h"

namespace quillet::ui {

void TemplateStudioPage::export_pack() {
  if (session_->custom_count() == 0) {
    say("还没有自定义模板，无需导出");
    return;
  }
  const QString path = services_.choose_pack_to_save ? services_.choose_pack_to_save(this) : "";
  if (path.isEmpty())
    return;
  const PackResult done = session_->export_pack(path.toStdString());
  if (!done.ok) {
    say("导出模板包失败: " + done.error, true);
    return;
  }
  say("[模板工坊] 已导出模板包: " + path.toStdString() + "（" +
      std::to_string(done.info.entries.size()) + " 个模板）");
}

void TemplateStudioPage::import_pack() {
  const QString path = services_.choose_pack_to_open ? services_.choose_pack_to_open(this) : "";
  if (path.isEmpty())
    return;
  const PackResult looked = session_->inspect_pack(path.toStdString());
  if (!looked.ok) {
    say("模板包被拒绝，未写入任何文件: " + looked.error, true);
    return;
  }
  QString text = QString("模板包「%1」共 %2 个模板：替换 %3 个自定义模板（先备份），新增 %4 个。")
                     .arg(QString::fromStdString(looked.info.name))
                     .arg(looked.info.entries.size())
                     .arg(looked.replaced.size())
                     .arg(looked.added.size());
  for (const std::string& entry : looked.replaced)
    text += "\n替换: " + QString::fromStdString(entry);
  if (services_.confirm_import && !services_.confirm_import(this, text)) {
    say("已取消导入模板包");
    return;
  }
  const PackResult done = session_->import_pack(path.toStdString());
  refresh_marks();
  show_candidate();
  if (!done.ok) {
    say("导入模板包失败，未写入任何文件: " + done.error, true);
    return;
  }
  say("[模板工坊] 已导入模板包: 替换 " + std::to_string(done.replaced.size()) + " 个，新增 " +
      std::to_string(done.added.size()) + " 个" +
      (done.backup.empty() ? std::string() : "；原自定义模板已备份到 " + done.backup));
}

}  // namespace quillet::ui
