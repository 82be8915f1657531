#include "ui/widgets/page_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillet::ui {

PageHeader::PageHeader(const QString& kicker, const QString& title, const QString& description,
                       QWidget* parent)
    : QWidget(parent) {
  setObjectName("pageHeader");
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(24);

  auto* texts = new QVBoxLayout();
  texts->setSpacing(3);
  kicker_label = new QLabel(kicker, this);
  kicker_label->setObjectName("pageKicker");
  title_label = new QLabel(title, this);
  title_label->setObjectName("pageTitle");
  description_label = new QLabel(description, this);
  description_label->setObjectName("pageLede");
  description_label->setWordWrap(true);
  description_label->setMaximumWidth(720);
  texts->addWidget(kicker_label);
  texts->addWidget(title_label);
  texts->addWidget(description_label);
  row->addLayout(texts, 1);

  // The action area takes the width the text column leaves, with its
  // widgets at the right: so the texts start at the page margin whether or
  // not there are actions.
  actions = new QHBoxLayout();
  actions->setSpacing(10);
  actions->setAlignment(Qt::AlignTop);
  actions->addStretch(1);
  row->addLayout(actions);
}

void PageHeader::set_text(const std::optional<QString>& kicker, const std::optional<QString>& title,
                          const std::optional<QString>& description) {
  if (kicker)
    kicker_label->setText(*kicker);
  if (title)
    title_label->setText(*title);
  if (description)
    description_label->setText(*description);
}

}  // namespace quillet::ui
