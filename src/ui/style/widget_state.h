#pragma once

#include <QString>

class QWidget;

namespace quillet::ui {

// Sets the dynamic property `state` and re-applies the style sheet, which
// selects on it; nothing without a widget.
void apply_state(QWidget* widget, const QString& state);

// Re-applies the style sheet after a dynamic property changed.
void repolish(QWidget* widget);

}  // namespace quillet::ui
