#include "ui/style/widget_state.h"

#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace quillet::ui {

void repolish(QWidget* widget) {
  if (!widget)
    return;
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

void apply_state(QWidget* widget, const QString& state) {
  if (!widget)
    return;
  widget->setProperty("state", state);
  repolish(widget);
}

}  // namespace quillet::ui
