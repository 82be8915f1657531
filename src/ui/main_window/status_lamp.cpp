#include "ui/main_window/status_lamp.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVariant>

#include "ui/style/widget_state.h"

namespace quillet::ui {

StatusLamp::StatusLamp(const QString& name, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  dot = new QLabel("●", this);
  dot->setObjectName("statusDot");
  auto* name_label = new QLabel(name, this);
  name_label->setObjectName("statusName");
  value_label = new QLabel(this);
  value_label->setObjectName("statusValue");
  row->addWidget(dot);
  row->addWidget(name_label);
  row->addStretch(1);
  row->addWidget(value_label);
  set_state("unknown", "未知");
}

void StatusLamp::set_state(const QString& state, const QString& text) {
  apply_state(dot, state);
  value_label->setText(text);
}

QString StatusLamp::state() const {
  return dot->property("state").toString();
}

QString StatusLamp::value() const {
  return value_label->text();
}

}  // namespace quillet::ui
