#include "ui/home/home_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <chrono>

#include "home/activity_guide_service.h"
#include "home/game_news_service.h"
#include "home/home_feed_service.h"
#include "home/home_text.h"
#include "home/http_get.h"
#include "home/video_guide_service.h"
#include "ui/home/activity_board.h"
#include "ui/home/board_row.h"
#include "ui/home/carousel.h"
#include "ui/home/gift_packs.h"
#include "ui/home/home_board.h"
#include "ui/home/image_cache.h"
#include "ui/home/video_cards.h"
#include "ui/widgets/page_header.h"

namespace quillet::ui {

namespace {

using nlohmann::json;

QString q(const std::string& text) {
  return QString::fromStdString(text);
}

bool offline_from_environment() {
  return qgetenv("QLT_HOME_OFFLINE") == "1";
}

// The first two rows of a built-in board of the feed.
std::vector<NewsRowData> builtin_rows(const json& feed, const char* board) {
  std::vector<NewsRowData> rows;
  const json& boards = feed.value("boards", json::object());
  if (!boards.is_object() || !boards.contains(board) || !boards[board].is_object())
    return rows;
  const json& items = boards[board].value("items", json::array());
  if (!items.is_array())
    return rows;
  for (const json& item : items) {
    if (rows.size() == 2)
      break;
    if (item.is_object())
      rows.push_back({q(home::json_text_at(item, "title")), q(home::json_text_at(item, "date")),
                      q(home::json_text_at(item, "url"))});
  }
  return rows;
}

std::vector<NewsRowData> live_rows(const std::vector<home::NewsItem>& items) {
  std::vector<NewsRowData> rows;
  for (size_t i = 0; i < items.size() && i < 2; ++i)
    rows.push_back({q(items[i].title), q(items[i].date), q(items[i].url)});
  return rows;
}

QString slide_identity(const json& slide) {
  const QString bvid = q(home::json_text_at(slide, "bvid")).trimmed();
  return bvid.isEmpty() ? q(home::json_text_at(slide, "url")).trimmed() : bvid;
}

bool is_dynamic(const json& slide) {
  if (!slide.is_object() || !slide.contains("dynamic"))
    return false;
  const json& value = slide["dynamic"];
  return value.is_boolean() ? value.get<bool>() : (!value.is_null() && value != 0 && value != "");
}

}  // namespace

HomePage::HomePage(home::HomeContext context, std::optional<bool> offline, QWidget* parent,
                   QList<QSslCertificate> extra_ca_certificates)
    : QWidget(parent),
      context_(std::move(context)),
      offline_(offline.value_or(offline_from_environment())),
      icons_(default_icon_directory()) {
  setObjectName("homePage");
  if (!context_.clock)
    context_.clock = std::make_shared<SystemClock>();
  image_cache = new ImageCache({context_.sites.video_image_host, context_.sites.video_referer,
                                extra_ca_certificates, context_.cache_dir},
                               this);
  feed_service = new home::HomeFeedService(this, offline_, context_);
  activity_service = new home::ActivityGuideService(this, offline_, context_);
  news_service = new home::GameNewsService(this, offline_, context_);
  video_service = new home::VideoGuideService(this, offline_, context_);
  connect_services();
  build_layout();
  reload();
  refresh_news();
  refresh_activity();
  refresh_game_videos();
  refresh_packs();
  start_timers();
}

HomePage::~HomePage() = default;

void HomePage::connect_services() {
  connect(feed_service, &home::HomeFeedService::feed_ready, this, &HomePage::on_feed_ready);
  connect(feed_service, &home::HomeFeedService::banners_ready, this, &HomePage::on_banners_ready);
  connect(feed_service, &home::HomeFeedService::error, this, &HomePage::on_feed_error);
  connect(
      activity_service, &home::ActivityGuideService::guides_ready, this,
      [this](const home::GuideList& guides) {
        const auto now = context_.clock->now();
        const qint64 ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
        activity_board->set_guides(guides, QDateTime::fromMSecsSinceEpoch(ms));
      });
  connect(activity_service, &home::ActivityGuideService::error, this,
          [this](const QString& message) {
            emit log_message(message);
            activity_board->set_error();
          });
  connect(news_service, &home::GameNewsService::news_ready, this, &HomePage::on_news_ready);
  connect(news_service, &home::GameNewsService::error, this, &HomePage::log_message);
  connect(video_service, &home::VideoGuideService::videos_ready, this, &HomePage::on_videos_ready);
  connect(video_service, &home::VideoGuideService::error, this, &HomePage::log_message);
}

void HomePage::start_timers() {
  const std::pair<QTimer*, int> timers[] = {{&news_timer_, kNewsRefreshMs},
                                            {&activity_timer_, kActivityRefreshMs},
                                            {&video_timer_, kVideoRefreshMs},
                                            {&pack_timer_, kPackRefreshMs}};
  for (auto [timer, interval] : timers) {
    timer->setInterval(interval);
    timer->start();
  }
  connect(&news_timer_, &QTimer::timeout, this, &HomePage::refresh_news);
  connect(&activity_timer_, &QTimer::timeout, this, &HomePage::refresh_activity);
  connect(&video_timer_, &QTimer::timeout, this, &HomePage::refresh_game_videos);
  connect(&pack_timer_, &QTimer::timeout, this, &HomePage::refresh_packs);
}

void HomePage::build_layout() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(26, 18, 26, 16);
  column->setSpacing(14);
  auto* header =
      new PageHeader("OVERVIEW", "首页",
                     "官方公告、合服开服与攻略；内容来自受控 JSON，B站官方视频动态更新。", this);
  status_label = plain_label("正在加载首页内容…", "homeStatus", this);
  refresh_button = new QPushButton("刷新", this);
  refresh_button->setObjectName("homeRefresh");
  refresh_button->setCursor(Qt::PointingHandCursor);
  connect(refresh_button, &QPushButton::clicked, this, &HomePage::refresh_all);
  header->actions->addWidget(status_label, 0, Qt::AlignVCenter);
  header->actions->addWidget(refresh_button);
  column->addWidget(header);

  scroll = new QScrollArea(this);
  scroll->setObjectName("homeScroll");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget(scroll);
  content->setObjectName("homeContent");
  auto* stack = new QVBoxLayout(content);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(16);

  carousel = new Carousel(image_cache, content);
  connect(carousel, &Carousel::link_activated, this, &HomePage::open_url);
  stack->addWidget(carousel);

  const QString news_more = q(context_.sites.news_list_url());
  news_board = new GameNewsBoard(news_more, "《" + q(context_.sites.game_name) + "》", content);
  news_board->set_header_icon(icons_, "news");
  pack_board = new GiftPackBoard(content);
  pack_board->set_header_icon(icons_, "gift");
  activity_board = new ActivityGuideBoard(content);
  activity_board->set_header_icon(icons_, "kunai");
  connect(activity_board, &ActivityGuideBoard::refresh_requested, this,
          &HomePage::refresh_activity);
  connect(activity_board, &ActivityGuideBoard::guide_selected, this,
          &HomePage::open_activity_guide);
  connect(news_board, &HomeBoard::link_activated, this, &HomePage::open_url);
  board_row = new BoardRow({news_board, 4}, {pack_board, 6}, {activity_board, 3}, content);
  stack->addWidget(board_row);
  stack->addWidget(build_video_board(content));

  const RemoteLocations& repository = context_.sites.repository;
  footer =
      plain_label(QString("数据来源：游戏官网公告与 B 站视频 · Gitee 仓库 %1/%2 · 活动攻略目录 %3")
                      .arg(q(repository.owner), q(repository.repo), "assets/home/activity_guides"),
                  "homeFooter", content);
  footer->setWordWrap(true);
  stack->addWidget(footer);
  stack->addStretch(1);
  scroll->setWidget(content);
  column->addWidget(scroll, 1);
}

QWidget* HomePage::build_video_board(QWidget* parent) {
  const std::string keyword = context_.sites.game_name + " 攻略";
  const QString more =
      q(home::with_query(context_.sites.video_search_host + "/all", {{"keyword", keyword}}));
  video_board = new HomeBoard("游戏区相关视频", "GAME VIDEOS", more, parent);
  video_board->set_header_icon(icons_, "play");
  category_combo = new QComboBox(video_board);
  category_combo->setObjectName("guideCategory");
  for (const auto& category : home::guide_categories(context_.sites.game_name))
    category_combo->addItem(q(category.label));
  category_combo->setCurrentText(category_);
  connect(category_combo, &QComboBox::currentTextChanged, this,
          &HomePage::on_guide_category_changed);
  video_board->add_header_action(category_combo);
  connect(video_board, &HomeBoard::link_activated, this, &HomePage::open_url);
  video_grid = new QGridLayout;
  video_grid->setSpacing(12);
  for (int c = 0; c < 3; ++c)
    video_grid->setColumnStretch(c, 1);
  video_board->body->addLayout(video_grid);
  return video_board;
}

void HomePage::open_url(const QString& url) {
  open_home_url(url, url_opener);
}

QDate HomePage::today() const {
  const auto now = context_.clock->now();
  const qint64 ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  return QDateTime::fromMSecsSinceEpoch(ms).date();
}

QString HomePage::guide_more_url(const QString& category) const {
  const std::string keyword =
      home::category_keyword(context_.sites.game_name, category.toStdString());
  return q(home::with_query(context_.sites.video_search_host + "/all",
                            {{"keyword", keyword}, {"order", "pubdate"}}));
}

void HomePage::refresh_all() {
  reload();
  refresh_news();
  refresh_activity();
  refresh_game_videos();
  refresh_packs();
}

void HomePage::reload() {
  if (loading_ || feed_service->is_running())
    return;
  loading_ = true;
  refresh_button->setEnabled(false);
  refresh_button->setText("刷新中…");
  status_label->setText("正在刷新…");
  feed_service->refresh();
}

void HomePage::refresh_news() {
  news_service->refresh();
}

void HomePage::refresh_activity() {
  if (activity_service->is_running())
    return;
  activity_board->set_loading();
  activity_service->refresh();
}

void HomePage::refresh_game_videos() {
  video_service->refresh(category_);
}

void HomePage::refresh_packs() {
  pack_board->set_packs(weekly_packs(today()));
}

void HomePage::open_activity_guide(const home::GuideItem& item) {
  auto* viewer = new ImageViewerDialog(item, *image_cache, this);
  viewer->setAttribute(Qt::WA_DeleteOnClose);
  viewer->setModal(true);
  viewer->show();
}

void HomePage::end_loading() {
  loading_ = false;
  refresh_button->setEnabled(true);
  refresh_button->setText("刷新");
}

void HomePage::on_feed_ready(const json& feed) {
  feed_ = feed;
  feed_time_ = context_.clock->monotonic();
  render_feed();
  end_loading();
}

void HomePage::on_feed_error(const QString& message) {
  emit log_message(message);
  status_label->setText(feed_ ? "部分动态内容未更新，展示本地内容"
                              : "首页内容加载失败，请检查网络或 home_feed.json");
  end_loading();
}

void HomePage::on_banners_ready(const json& banners) {
  if (!feed_)
    return;
  json candidates = json::array();
  const json& current = (*feed_)["banners"];
  for (const json* list : {&banners, &current}) {
    if (list->is_array())
      candidates.insert(candidates.end(), list->begin(), list->end());
  }
  json videos = json::array();
  QStringList taken;
  for (const json& slide : candidates) {
    if (videos.size() == 3)
      break;
    if (!is_dynamic(slide) || taken.contains(slide_identity(slide)))
      continue;
    taken << slide_identity(slide);
    videos.push_back(slide);
  }
  const json slides = fixed_banners(videos);
  (*feed_)["banners"] = slides;
  carousel->set_slides(slides);
  carousel->set_current(0);
  status_label->setText(QString("B站官方最新 %1 个视频已更新").arg(slides.size() - 1));
}

void HomePage::render_feed() {
  const json& feed = *feed_;
  carousel->set_slides(fixed_banners(feed.value("banners", json::array())));
  render_news();
  builtin_guides_ = builtin_guides(feed);
  render_current_videos();
  const QString updated = q(home::json_text_at(feed, "updated_at")).trimmed();
  status_label->setText(updated.isEmpty() ? "首页内容已加载" : "更新于 " + updated);
}

void HomePage::render_news() {
  if (live_news_) {
    news_board->set_items(live_rows(live_news_->update), live_rows(live_news_->server));
  } else if (feed_) {
    news_board->set_items(builtin_rows(*feed_, "update"), builtin_rows(*feed_, "server"));
  }
}

void HomePage::on_news_ready(const home::NewsResult& news) {
  live_news_ = news;
  render_news();
  status_label->setText("游戏公告已更新");
}

void HomePage::on_videos_ready(const QString& category, const home::VideoList& videos) {
  if (category != category_)
    return;
  videos_[category] = videos;
  render_guides(videos, guide_more_url(category));
}

void HomePage::on_guide_category_changed(const QString& category) {
  category_ = category;
  render_current_videos();
  video_service->refresh(category);
}

void HomePage::render_current_videos() {
  home::VideoList items;
  if (auto found = videos_.find(category_); found != videos_.end())
    items = found->second;
  if (items.empty())
    items = video_service->cached(category_);
  if (items.empty())
    items = fallback_guides(builtin_guides_, category_);
  render_guides(items, guide_more_url(category_));
}

void HomePage::render_guides(const home::VideoList& items, const QString& more_url) {
  if (!more_url.isEmpty())
    video_board->set_more_url(more_url);
  render_video_grid(video_grid, items, video_board->more_url(), *image_cache, video_board);
}

void HomePage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (feed_ && context_.clock->monotonic() - feed_time_ > kStaleFeedSeconds)
    refresh_all();
}

}  // namespace quillet::ui
