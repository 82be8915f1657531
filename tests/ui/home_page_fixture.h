#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QDateTime>
#include <QGridLayout>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "home/activity_guide_service.h"
#include "home/game_news_service.h"
#include "home/home_feed_service.h"
#include "home/service_fixture.h"
#include "home/video_guide_service.h"
#include "ui/home/home_page.h"
#include "ui/home/video_cards.h"

namespace quillet::ui::testing {

using nlohmann::json;

// A virtual clock whose wall time is noon of a local date.
inline std::shared_ptr<VirtualClock> clock_on(const QDate& date) {
  const qint64 ms = QDateTime(date, QTime(12, 0)).toMSecsSinceEpoch();
  return std::make_shared<VirtualClock>(
      std::chrono::system_clock::time_point(std::chrono::milliseconds(ms)));
}

// A built-in feed with two announcements of each kind and three guide cards.
inline json test_feed() {
  const auto row = [](const std::string& title, const std::string& date) {
    return json{
        {"title", title}, {"date", date}, {"url", "https://news.test/a"}, {"source", "官网"}};
  };
  const auto guide = [](const std::string& title) {
    return json{
        {"title", title}, {"author", "作者"}, {"date", "2026-10-21"}, {"url", "https://v.test/x"}};
  };
  return {{"updated_at", "2026-10-23"},
          {"sources", json::object()},
          {"banners", json::array()},
          {"boards",
           {{"update",
             {{"items",
               {row("《游戏》10月更新", "2026-10-23"), row("停机维护", "10-20"),
                row("第三条", "2026-10-01")}}}},
            {"server", {{"items", {row("新服开启", "2026-10-22")}}}},
            {"guides",
             {{"items", {guide("忍界大战入门"), guide("斗祭战场积分"), guide("竞技场要点")}}}}}}};
}

// The grid's widgets by cell.
inline QWidget* cell(QGridLayout* grid, int row, int column) {
  QLayoutItem* item = grid->itemAtPosition(row, column);
  return item ? item->widget() : nullptr;
}

inline int card_count(QGridLayout* grid) {
  int cards = 0;
  for (int i = 0; i < grid->count(); ++i)
    cards += dynamic_cast<HomeGuideCard*>(grid->itemAt(i)->widget()) != nullptr;
  return cards;
}

// A home page on a loopback bed; the built-in feed is written before it is built.
struct HomePageBed {
  home::testing::ScopedNetworkOn network;  // for the page's images; services take `offline`
  home::testing::ServiceBed bed;
  std::unique_ptr<HomePage> page;
  QStringList opened;
  QStringList logged;

  HomePage& open(bool offline, const json& feed = test_feed()) {
    if (!feed.is_null())
      home::testing::write_text(bed.context.builtin_feed_path, feed.dump());
    page = std::make_unique<HomePage>(bed.context, offline, nullptr,
                                      home::testing::HttpsTestServer::trusted_authority());
    page->url_opener = [this](const QUrl& url) {
      opened << url.toString();
      return true;
    };
    QObject::connect(page.get(), &HomePage::log_message,
                     [this](const QString& line) { logged << line; });
    return *page;
  }
  // Until every service of the page is idle.
  void settle() {
    home::testing::wait_until([this] {
      return !page->feed_service->is_running() && !page->news_service->is_running() &&
             !page->activity_service->is_running() && !page->video_service->is_running();
    });
  }
};

}  // namespace quillet::ui::testing
