#include "ui/announcement_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "config/remote_locations.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/panel_card.h"

namespace quillet::ui {

namespace {

QLabel* text_label(const QString& text, const char* name, bool selectable, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  if (selectable)
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

QString AnnouncementPage::NOTICE() {
  const QString site = QString::fromStdString(remote_locations().repo_url()) + "/releases";
  return QString("本版本暂未确定公网下载渠道，目前可先在项目网站 %1 下载。\n").arg(site) +
         "推荐进入QQ群聊群文件下载，后续会明确稳定公网下载渠道。";
}

AnnouncementPage::AnnouncementPage(QWidget* parent) : QWidget(parent) {
  setObjectName("announcementPage");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(26, 18, 26, 16);
  column->setSpacing(14);
  column->addWidget(
      new PageHeader("OVERVIEW · Quill公告", "Quill公告", "版本更新与下载渠道说明", this));

  auto* card = new PanelCard("版本公告", "NOTICE", "panelCard", this);
  card->body->addWidget(text_label(VERSION, "announcementVersion", true, card));
  card->body->addWidget(text_label("版本新增", "announcementSection", false, card));
  for (const char* note : NOTES)
    card->body->addWidget(text_label(note, "announcementText", true, card));
  card->body->addWidget(text_label("版本提示", "announcementSection", false, card));
  card->body->addWidget(text_label(NOTICE(), "announcementText", true, card));
  card->body->addStretch(1);
  column->addWidget(card, 1);
}

}  // namespace quillet::ui
