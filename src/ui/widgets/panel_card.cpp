#include "ui/widgets/panel_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillet::ui {

PanelCard::PanelCard(const QString& title, const QString& hint, const QString& object_name,
                     QWidget* parent)
    : QFrame(parent) {
  setObjectName(object_name.isEmpty() ? QStringLiteral("panelCard") : object_name);
  setAttribute(Qt::WA_StyledBackground, true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(20, 16, 20, 18);
  outer->setSpacing(12);

  header = new QHBoxLayout();
  header->setSpacing(10);
  title_label = new QLabel(title, this);
  title_label->setObjectName("panelTitle");
  title_label->setVisible(!title.isEmpty());
  hint_label = new QLabel(this);
  hint_label->setObjectName("panelHint");
  hint_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  header_actions = new QHBoxLayout();
  header_actions->setSpacing(6);
  header->addWidget(title_label);
  header->addWidget(hint_label);
  header->addStretch(1);
  header->addLayout(header_actions);
  outer->addLayout(header);

  body = new QVBoxLayout();
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(10);
  outer->addLayout(body, 1);
  set_hint(hint);
}

void PanelCard::set_hint(const QString& text) {
  hint_label->setText(text);
  hint_label->setVisible(!text.isEmpty());
}

void PanelCard::add_header_widget(QWidget* widget) {
  header->insertWidget(0, widget);
}

void PanelCard::add_header_action(QWidget* widget) {
  header_actions->addWidget(widget);
}

SettingsCard::SettingsCard(const QString& title, const QString& hint, QWidget* parent)
    : PanelCard(title, hint, "settingsCard", parent) {}

}  // namespace quillet::ui
