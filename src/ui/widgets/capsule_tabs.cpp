#include "ui/widgets/capsule_tabs.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

namespace quillet::ui {

CapsuleTabs::CapsuleTabs(const QStringList& labels, QWidget* parent) : QFrame(parent) {
  setObjectName("capsuleBar");
  setAttribute(Qt::WA_StyledBackground, true);
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 4, 4, 4);
  row->setSpacing(2);
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  for (int i = 0; i < labels.size(); ++i) {
    auto* button = new QPushButton(labels[i], this);
    button->setObjectName("capsuleTab");
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    group->addButton(button, i);
    row->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, i] { set_current(i, true); });
    tabs_.push_back(button);
  }
  if (!tabs_.empty())
    tabs_[0]->setChecked(true);
}

void CapsuleTabs::set_current(int index, bool emit_change) {
  if (index < 0 || index >= count())
    return;
  // A click has ticked the button already; what counts is the tab before it.
  const bool changed = index != last_index_;
  tabs_[static_cast<size_t>(index)]->setChecked(true);
  last_index_ = index;
  if (emit_change && changed)
    emit currentChanged(index);
}

int CapsuleTabs::current_index() const {
  for (int i = 0; i < count(); ++i) {
    if (tabs_[static_cast<size_t>(i)]->isChecked())
      return i;
  }
  return 0;
}

}  // namespace quillet::ui
