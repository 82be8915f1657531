#pragma once

#include <QWidget>

class QGridLayout;

namespace quillet::ui {

// The home page's row of three boards: side by side where they all fit at
// their least widths, else the third below the first two. The row asks only
// for the narrower arrangement's width, so the page is never wider than the
// view that shows it.
class BoardRow : public QWidget {
 public:
  struct Board {
    QWidget* widget;
    int stretch;
  };
  BoardRow(Board first, Board second, Board third, QWidget* parent = nullptr);

  bool stacked() const { return stacked_; }
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange(bool stacked);
  int side_by_side_width() const;

  Board boards_[3];
  QGridLayout* grid_;
  bool stacked_ = false;
};

}  // namespace quillet::ui
