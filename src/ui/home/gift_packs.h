#pragma once

#include <QDate>
#include <QString>

#include <vector>

#include "ui/home/home_board.h"

class QGridLayout;

namespace quillet::ui {

// The first day of the first pack week.
inline const QDate PACK_PERIOD_START{2026, 10, 23};

struct PackKind {
  QString label;
  QString image;  // file name in "assets/home/packs"
};

// The weekly rotation of the five packs.
const std::vector<PackKind>& pack_order();

struct WeeklyPack {
  PackKind kind;
  QDate start;  // the week's first day; it ends six days later
  bool current = false;
};

// This week's pack and the three after it. Before the first week the first
// week counts as the current one.
std::vector<WeeklyPack> weekly_packs(const QDate& today);

// "10月23日\n至10月29日".
QString pack_period_text(const QDate& start);

class GiftPackCard : public QFrame {
 public:
  explicit GiftPackCard(const WeeklyPack& pack, QWidget* parent = nullptr);
  QLabel* image_label = nullptr;
  QLabel* name_label = nullptr;
  QLabel* period_label = nullptr;
  QLabel* badge_label = nullptr;
};

// "本期礼包": four cards in two columns.
class GiftPackBoard : public HomeBoard {
 public:
  explicit GiftPackBoard(QWidget* parent = nullptr);
  void set_packs(const std::vector<WeeklyPack>& packs);
  std::vector<GiftPackCard*> cards() const;

 private:
  QGridLayout* grid_ = nullptr;
};

}  // namespace quillet::ui
