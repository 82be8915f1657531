#include "ui/home/home_board.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/home/home_format.h"
#include "ui/style/icon_set.h"

namespace quillet::ui {

LinkFrame::LinkFrame(const QString& url, QWidget* parent) : QFrame(parent), url_(url) {
  setCursor(Qt::PointingHandCursor);
}

void LinkFrame::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    emit activated(url_);
  QFrame::mouseReleaseEvent(event);
}

HomeBoard::HomeBoard(const QString& title, const QString& kicker, const QString& more_url,
                     QWidget* parent)
    : QFrame(parent), more_url_(more_url) {
  setObjectName("homeBoard");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(10);
  header_ = new QHBoxLayout;
  header_->setSpacing(8);
  title_label = new QLabel(title, this);
  title_label->setObjectName("homeBoardTitle");
  auto* kicker_label = new QLabel(kicker, this);
  kicker_label->setObjectName("homeBoardKicker");
  header_->addWidget(title_label);
  header_->addWidget(kicker_label);
  header_->addStretch(1);
  if (!more_url.isEmpty()) {
    more_button = new QPushButton("查看更多", this);
    more_button->setObjectName("homeMore");
    more_button->setCursor(Qt::PointingHandCursor);
    connect(more_button, &QPushButton::clicked, this, [this] { emit link_activated(more_url_); });
    header_->addWidget(more_button);
  }
  column->addLayout(header_);
  body = new QVBoxLayout;
  body->setSpacing(8);
  column->addLayout(body, 1);
}

void HomeBoard::add_header_action(QWidget* widget) {
  // Actions stand before "查看更多" when there is one.
  const int at = more_button ? header_->indexOf(more_button) : header_->count();
  header_->insertWidget(at, widget);
}

void HomeBoard::set_header_icon(IconSet& icons, const QString& name) {
  delete icon_;
  icon_ = nullptr;
  const QPixmap pixmap = icons.icon_pixmap(name, "#8f6a4d", 22);
  if (pixmap.isNull())
    return;
  icon_ = new QLabel(this);
  icon_->setObjectName("homeBoardIcon");
  icon_->setFixedSize(20, 20);
  icon_->setScaledContents(true);
  icon_->setPixmap(pixmap);
  header_->insertWidget(0, icon_);
}

HomeNewsRow::HomeNewsRow(const QString& title, const QString& date, const QString& url,
                         const QString& source, QWidget* parent)
    : LinkFrame(url, parent), title_(title.isEmpty() ? "未命名公告" : title) {
  setObjectName("homeNewsRow");
  setFixedHeight(44);
  setToolTip(plain_tooltip(url));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 9, 0, 9);
  row->setSpacing(12);
  auto* date_label = plain_label(format_home_date(date), "homeNewsDate", this);
  date_label->setFixedWidth(44);
  row->addWidget(date_label);
  title_label = plain_label(title_, "homeNewsTitle", this);
  title_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(title_label, 1);
  if (!source.isEmpty()) {
    auto* source_label = plain_label(source, "homeNewsSource", this);
    source_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(source_label);
  }
}

void HomeNewsRow::showEvent(QShowEvent* event) {
  LinkFrame::showEvent(event);
  elide_later();
}

void HomeNewsRow::resizeEvent(QResizeEvent* event) {
  LinkFrame::resizeEvent(event);
  elide_later();
}

void HomeNewsRow::elide_later() {
  // The label's width is settled only after the layout's turn.
  QTimer::singleShot(0, this, [this] {
    const int width = std::max(0, title_label->width() - 2);
    title_label->setText(title_label->fontMetrics().elidedText(title_, Qt::ElideRight, width));
  });
}

GameNewsBoard::GameNewsBoard(const QString& more_url, QString bracketed_title, QWidget* parent)
    : HomeBoard("游戏公告", "GAME NEWS", more_url, parent),
      bracketed_title_(std::move(bracketed_title)) {
  auto* update_head = new QLabel("更新公告", this);
  update_head->setObjectName("homeSubhead");
  body->addWidget(update_head);
  updates_ = new QVBoxLayout;
  updates_->setSpacing(0);
  body->addLayout(updates_);
  auto* divider = new QFrame(this);
  divider->setObjectName("homeDivider");
  divider->setFrameShape(QFrame::HLine);
  body->addWidget(divider);
  auto* server_head = new QLabel("合服 / 新开服", this);
  server_head->setObjectName("homeSubhead");
  body->addWidget(server_head);
  servers_ = new QVBoxLayout;
  servers_->setSpacing(0);
  body->addLayout(servers_);
  body->addStretch(1);
}

void GameNewsBoard::set_items(const std::vector<NewsRowData>& updates,
                              const std::vector<NewsRowData>& servers) {
  fill(updates_, updates, "暂无更新公告");
  fill(servers_, servers, "暂无合服/开服公告");
}

void GameNewsBoard::fill(QVBoxLayout* list, const std::vector<NewsRowData>& items,
                         const QString& empty_text) {
  clear_layout(list);
  if (items.empty()) {
    list->addWidget(plain_label(empty_text, "homeEmpty", this));
    return;
  }
  for (size_t i = 0; i < items.size() && i < 2; ++i) {
    auto* row = new HomeNewsRow(strip_server_prefix(items[i].title, bracketed_title_),
                                items[i].date, items[i].url, {}, this);
    connect(row, &LinkFrame::activated, this, &HomeBoard::link_activated);
    list->addWidget(row);
  }
}

namespace {

std::vector<HomeNewsRow*> rows_of(QVBoxLayout* list) {
  std::vector<HomeNewsRow*> rows;
  for (int i = 0; i < list->count(); ++i) {
    if (auto* row = qobject_cast<LinkFrame*>(list->itemAt(i)->widget()))
      rows.push_back(static_cast<HomeNewsRow*>(row));
  }
  return rows;
}

}  // namespace

std::vector<HomeNewsRow*> GameNewsBoard::update_rows() const {
  return rows_of(updates_);
}
std::vector<HomeNewsRow*> GameNewsBoard::server_rows() const {
  return rows_of(servers_);
}

void clear_layout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    // Deleted on the next turn: the widget may be the one whose signal led here.
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    } else if (QLayout* inner = item->layout())
      clear_layout(inner);
    delete item;
  }
}

}  // namespace quillet::ui
