#include "ui/home/board_row.h"

#include <QGridLayout>
#include <QResizeEvent>

namespace quillet::ui {

namespace {
constexpr int kSpacing = 14;
}

BoardRow::BoardRow(Board first, Board second, Board third, QWidget* parent)
    : QWidget(parent), boards_{first, second, third}, grid_(new QGridLayout(this)) {
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setSpacing(kSpacing);
  // The row's least width is its own (minimumSizeHint), not the grid's.
  grid_->setSizeConstraint(QLayout::SetNoConstraint);
  stacked_ = true;  // so that the first arrangement is made
  arrange(false);
}

int BoardRow::side_by_side_width() const {
  int width = 2 * kSpacing;
  for (const Board& board : boards_)
    width += board.widget->minimumSizeHint().width();
  return width;
}

QSize BoardRow::minimumSizeHint() const {
  const int width = boards_[0].widget->minimumSizeHint().width() + kSpacing +
                    boards_[1].widget->minimumSizeHint().width();
  return {width, grid_->minimumSize().height()};
}

void BoardRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange(event->size().width() < side_by_side_width());
}

void BoardRow::arrange(bool stacked) {
  if (stacked == stacked_)
    return;
  stacked_ = stacked;
  for (const Board& board : boards_)
    grid_->removeWidget(board.widget);
  grid_->addWidget(boards_[0].widget, 0, 0);
  grid_->addWidget(boards_[1].widget, 0, 1);
  if (stacked)
    grid_->addWidget(boards_[2].widget, 1, 0, 1, 2);
  else
    grid_->addWidget(boards_[2].widget, 0, 2);
  for (int column = 0; column < 3; ++column)
    grid_->setColumnStretch(column, column < 2 || !stacked ? boards_[column].stretch : 0);
  updateGeometry();  // the row's height changes with the arrangement
}

}  // namespace quillet::ui
