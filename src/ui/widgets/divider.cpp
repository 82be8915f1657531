#include "ui/widgets/divider.h"

namespace quillet::ui {

Divider::Divider(QWidget* parent) : QFrame(parent) {
  setObjectName("divider");
  setFixedHeight(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

}  // namespace quillet::ui
