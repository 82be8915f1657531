#pragma once

#include <QFrame>

namespace quillet::ui {

// A horizontal line exactly one pixel high.
class Divider : public QFrame {
 public:
  explicit Divider(QWidget* parent = nullptr);
};

}  // namespace quillet::ui
