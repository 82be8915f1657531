#pragma once

#include <QDate>
#include <QList>
#include <QSslCertificate>
#include <QTimer>
#include <QWidget>

#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "home/home_context.h"
#include "home/home_records.h"
#include "ui/home/home_format.h"
#include "ui/style/icon_set.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace quillet::home {
class ActivityGuideService;
class GameNewsService;
class HomeFeedService;
class VideoGuideService;
}  // namespace quillet::home

namespace quillet::ui {

class ActivityGuideBoard;
class BoardRow;
class Carousel;
class GameNewsBoard;
class GiftPackBoard;
class HomeBoard;
class ImageCache;

// The page behind "首页": the carousel, the announcement, gift-pack and
// activity-guide boards, and the videos of a category. It owns the four home
// services and the image cache, and decides what each board shows from the
// live results, the caches and the built-in feed.
class HomePage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kNewsRefreshMs = 300000;
  static constexpr int kActivityRefreshMs = 600000;
  static constexpr int kVideoRefreshMs = 600000;
  static constexpr int kPackRefreshMs = 3600000;
  static constexpr double kStaleFeedSeconds = 600;

  // `offline` unset: true exactly when "QLT_HOME_OFFLINE" is "1".
  // `extra_ca_certificates` are trusted for remote images besides the system's.
  explicit HomePage(home::HomeContext context, std::optional<bool> offline = std::nullopt,
                    QWidget* parent = nullptr, QList<QSslCertificate> extra_ca_certificates = {});
  ~HomePage() override;

  void refresh_all();
  void reload();
  void refresh_news();
  void refresh_activity();
  void refresh_game_videos();
  void refresh_packs();
  void open_activity_guide(const home::GuideItem& item);

  // The more link of a category: the platform's newest videos for it.
  QString guide_more_url(const QString& category) const;
  QDate today() const;
  bool offline() const { return offline_; }
  bool loading() const { return loading_; }
  QString current_category() const { return category_; }

  // Where links go (tests record them instead of opening a browser).
  UrlOpener url_opener;

  QLabel* status_label = nullptr;
  QPushButton* refresh_button = nullptr;
  QScrollArea* scroll = nullptr;
  Carousel* carousel = nullptr;
  GameNewsBoard* news_board = nullptr;
  GiftPackBoard* pack_board = nullptr;
  ActivityGuideBoard* activity_board = nullptr;
  BoardRow* board_row = nullptr;  // the three boards above, side by side or stacked
  HomeBoard* video_board = nullptr;
  QComboBox* category_combo = nullptr;
  QGridLayout* video_grid = nullptr;
  QLabel* footer = nullptr;
  ImageCache* image_cache = nullptr;
  home::HomeFeedService* feed_service = nullptr;
  home::GameNewsService* news_service = nullptr;
  home::ActivityGuideService* activity_service = nullptr;
  home::VideoGuideService* video_service = nullptr;

 signals:
  void log_message(const QString& text);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void build_layout();
  QWidget* build_video_board(QWidget* parent);
  void connect_services();
  void start_timers();
  void open_url(const QString& url);
  void end_loading();

  void on_feed_ready(const nlohmann::json& feed);
  void on_banners_ready(const nlohmann::json& banners);
  void on_feed_error(const QString& message);
  void on_news_ready(const home::NewsResult& news);
  void on_videos_ready(const QString& category, const home::VideoList& videos);
  void on_guide_category_changed(const QString& category);

  void render_feed();
  void render_news();
  void render_current_videos();
  void render_guides(const home::VideoList& items, const QString& more_url);

  home::HomeContext context_;
  bool offline_;
  IconSet icons_;
  std::optional<nlohmann::json> feed_;
  double feed_time_ = 0;
  bool loading_ = false;
  std::optional<home::NewsResult> live_news_;
  home::VideoList builtin_guides_;
  std::map<QString, home::VideoList> videos_;
  QString category_ = "忍界大战";
  QTimer news_timer_;
  QTimer activity_timer_;
  QTimer video_timer_;
  QTimer pack_timer_;
};

}  // namespace quillet::ui
