#include "ui/home/gift_packs.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>

#include "ui/home/home_format.h"
#include "utils/resource_path.h"

namespace quillet::ui {

const std::vector<PackKind>& pack_order() {
  static const std::vector<PackKind> order{{"查克拉", "查克拉.png"},
                                           {"速玉", "速之晶石.png"},
                                           {"蚀刻", "蚀刻晶片.png"},
                                           {"神器", "神器精华.png"},
                                           {"精炼", "精炼.png"}};
  return order;
}

std::vector<WeeklyPack> weekly_packs(const QDate& today) {
  const qint64 days = PACK_PERIOD_START.daysTo(today);
  const qint64 weeks = std::max<qint64>(0, days) / 7;
  const auto& order = pack_order();
  const qint64 count = static_cast<qint64>(order.size());
  std::vector<WeeklyPack> packs;
  for (qint64 offset = 0; offset < 4; ++offset) {
    WeeklyPack pack;
    pack.kind = order[static_cast<size_t>((weeks + offset) % count)];
    pack.start = PACK_PERIOD_START.addDays(7 * (weeks + offset));
    pack.current = offset == 0;
    packs.push_back(pack);
  }
  return packs;
}

QString pack_period_text(const QDate& start) {
  const QDate end = start.addDays(6);
  return QString("%1月%2日\n至%3月%4日")
      .arg(start.month())
      .arg(start.day())
      .arg(end.month())
      .arg(end.day());
}

GiftPackCard::GiftPackCard(const WeeklyPack& pack, QWidget* parent) : QFrame(parent) {
  const QString state = pack.current ? "current" : "future";
  setObjectName("giftPackCard");
  setProperty("state", state);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 7, 8, 7);
  row->setSpacing(8);
  image_label = new QLabel(this);
  image_label->setObjectName("giftPackImage");
  image_label->setFixedSize(50, 50);
  image_label->setAlignment(Qt::AlignCenter);
  QPixmap image;
  const QString path = QString::fromStdString(
      get_resource_path("assets/home/packs/" + pack.kind.image.toStdString()));
  if (image.load(path) && !image.isNull())
    image_label->setPixmap(image.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  row->addWidget(image_label);
  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  const QString name = pack.kind.label + "礼包";
  const QString period = pack_period_text(pack.start);
  name_label = plain_label(name, "giftPackName", this);
  period_label = plain_label(period, "giftPackPeriod", this);
  // Two lines as written; a wrap would break a date in two.
  period_label->setWordWrap(false);
  period_label->setProperty("state", state);
  badge_label = plain_label(pack.current ? "本期" : "预告", "giftPackBadge", this);
  badge_label->setProperty("state", state);
  column->addWidget(name_label);
  column->addWidget(period_label);
  row->addLayout(column, 1);
  row->addWidget(badge_label, 0, Qt::AlignTop);
  setToolTip(plain_tooltip(name + " · " + period));
  if (!pack.current) {
    auto* faded = new QGraphicsOpacityEffect(this);
    faded->setOpacity(0.52);
    setGraphicsEffect(faded);
  }
}

GiftPackBoard::GiftPackBoard(QWidget* parent) : HomeBoard("本期礼包", "WEEKLY PACK", {}, parent) {
  grid_ = new QGridLayout;
  grid_->setSpacing(8);
  grid_->setColumnStretch(0, 1);
  grid_->setColumnStretch(1, 1);
  body->addLayout(grid_);
  body->addStretch(1);
}

void GiftPackBoard::set_packs(const std::vector<WeeklyPack>& packs) {
  clear_layout(grid_);
  for (size_t i = 0; i < packs.size(); ++i)
    grid_->addWidget(new GiftPackCard(packs[i], this), static_cast<int>(i / 2),
                     static_cast<int>(i % 2));
}

std::vector<GiftPackCard*> GiftPackBoard::cards() const {
  std::vector<GiftPackCard*> cards;
  for (int i = 0; i < grid_->count(); ++i) {
    if (auto* card = dynamic_cast<GiftPackCard*>(grid_->itemAt(i)->widget()))
      cards.push_back(card);
  }
  return cards;
}

}  // namespace quillet::ui
