#include "ui/home/video_cards.h"

#include <QGridLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include "home/home_text.h"
#include "ui/home/cover_label.h"
#include "ui/home/home_format.h"
#include "ui/home/image_cache.h"

namespace quillet::ui {

namespace {

QString trimmed_text(const std::string& text) {
  return QString::fromStdString(text).trimmed();
}

}  // namespace

HomeGuideCard::HomeGuideCard(const home::VideoRecord& item, ImageCache& image_cache,
                             QWidget* parent)
    : LinkFrame(trimmed_text(item.url), parent) {
  setObjectName("homeGuideCard");
  setToolTip(plain_tooltip(trimmed_text(item.url)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 10, 10, 12);
  column->setSpacing(8);
  cover = new CoverLabel(this, 8);
  cover->setFixedHeight(100);
  column->addWidget(cover);
  const QString title = trimmed_text(item.title);
  title_label = plain_label(title.isEmpty() ? "未命名攻略" : title, "homeGuideTitle", this);
  title_label->setWordWrap(true);
  title_label->setMaximumHeight(42);
  column->addWidget(title_label);
  QStringList meta;
  for (const QString& part : {trimmed_text(item.author), format_home_date(trimmed_text(item.date)),
                              trimmed_text(item.duration)}) {
    if (!part.isEmpty())
      meta << part;
  }
  meta_label = plain_label(meta.isEmpty() ? "B站攻略" : meta.join(" · "), "homeGuideMeta", this);
  column->addWidget(meta_label);
  column->addStretch(1);
  // The cover is called back only while the card lives.
  CoverLabel* target = cover;
  image_cache.load(trimmed_text(item.cover), cover,
                   [target](const std::optional<QPixmap>& image) { target->set_pixmap(image); });
}

HomeMoreCard::HomeMoreCard(const QString& url, QWidget* parent) : LinkFrame(url, parent) {
  setObjectName("homeMoreCard");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(6);
  column->addStretch(1);
  auto* title = new QLabel("更多攻略", this);
  title->setObjectName("homeMoreTitle");
  title->setAlignment(Qt::AlignCenter);
  auto* subtitle = new QLabel("去 B 站看看 →", this);
  subtitle->setObjectName("homeMoreSubtitle");
  subtitle->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  column->addWidget(subtitle);
  column->addStretch(1);
}

home::VideoList builtin_guides(const nlohmann::json& feed) {
  home::VideoList guides;
  if (!feed.is_object())
    return guides;
  const auto boards = feed.find("boards");
  if (boards == feed.end() || !boards->is_object() || !boards->contains("guides"))
    return guides;
  const nlohmann::json& items = (*boards)["guides"].value("items", nlohmann::json::array());
  if (!items.is_array())
    return guides;
  for (const nlohmann::json& item : items) {
    if (!item.is_object())
      continue;
    home::VideoRecord record;
    record.title = home::json_text_at(item, "title");
    record.author = home::json_text_at(item, "author");
    record.date = home::json_text_at(item, "date");
    record.duration = home::json_text_at(item, "duration");
    record.cover = home::json_text_at(item, "cover");
    record.url = home::json_text_at(item, "url");
    guides.push_back(record);
  }
  return guides;
}

home::VideoList fallback_guides(const home::VideoList& builtin, const QString& category) {
  if (category == "攻略" || builtin.empty())
    return builtin;
  QStringList tokens{category};
  if (category == "忍界大战")
    tokens = QStringList{"忍界", "大战"};
  else if (category == "斗祭战场")
    tokens = QStringList{"斗祭", "战场"};
  else if (category == "竞技场")
    tokens = QStringList{"竞技场", "竞技"};
  home::VideoList chosen;
  for (const auto& item : builtin) {
    const QString title = QString::fromStdString(item.title);
    for (const QString& token : tokens) {
      if (title.contains(token)) {
        chosen.push_back(item);
        break;
      }
    }
  }
  return chosen;
}

void render_video_grid(QGridLayout* grid, const home::VideoList& items, const QString& more_url,
                       ImageCache& image_cache, HomeBoard* board) {
  clear_layout(grid);
  if (items.empty()) {
    grid->addWidget(plain_label("暂无相关视频", "homeEmpty", board), 0, 0);
    return;
  }
  const int shown = std::min<int>(6, static_cast<int>(items.size()));
  for (int i = 0; i < shown; ++i) {
    auto* card = new HomeGuideCard(items[i], image_cache, board);
    QObject::connect(card, &LinkFrame::activated, board, &HomeBoard::link_activated);
    grid->addWidget(card, i / 3, i % 3);
  }
  if (shown < 6) {
    auto* more = new HomeMoreCard(more_url, board);
    QObject::connect(more, &LinkFrame::activated, board, &HomeBoard::link_activated);
    grid->addWidget(more, shown / 3, shown % 3);
  }
}

}  // namespace quillet::ui
