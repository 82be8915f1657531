#pragma once

#include <QFrame>
#include <QStringList>
#include <vector>

class QPushButton;

namespace quillet::ui {

// A row of exclusive, checkable capsule buttons; exactly one is ticked.
class CapsuleTabs : public QFrame {
  Q_OBJECT

 public:
  explicit CapsuleTabs(const QStringList& labels, QWidget* parent = nullptr);

  // Ticks the tab; signals only when `emit_change` and it was not ticked
  // already. An index outside the tabs is ignored.
  void set_current(int index, bool emit_change = false);
  int current_index() const;
  QPushButton* tab(int index) const { return tabs_.at(static_cast<size_t>(index)); }
  int count() const { return static_cast<int>(tabs_.size()); }

 signals:
  void currentChanged(int index);

 private:
  std::vector<QPushButton*> tabs_;
  int last_index_ = 0;
};

}  // namespace quillet::ui
