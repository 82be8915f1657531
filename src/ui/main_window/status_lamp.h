#pragma once

#include <QWidget>

class QLabel;

namespace quillet::ui {

// One row of the rail's status box: a coloured dot, a name and a value.
class StatusLamp : public QWidget {
 public:
  explicit StatusLamp(const QString& name, QWidget* parent = nullptr);
  // "ok", "error" or "unknown", with the text beside it.
  void set_state(const QString& state, const QString& text);

  QString state() const;
  QString value() const;
  QLabel* dot = nullptr;
  QLabel* value_label = nullptr;
};

}  // namespace quillet::ui
