#include <gtest/gtest.h>

#include <QUrlQuery>

#include <condition_variable>
#include <mutex>

#include "home/home_cache.h"
#include "home/video_guide_service.h"
#include "service_fixture.h"

namespace quillet::home {
namespace {

using testing::search_body;
using testing::search_hit;
using testing::ServiceBed;

struct VideoEvents {
  std::vector<std::string> events;
  VideoList last;
  explicit VideoEvents(VideoGuideService& service) {
    QObject::connect(&service, &VideoGuideService::videos_ready,
                     [this](const QString& category, const VideoList& videos) {
                       last = videos;
                       events.push_back("videos:" + category.toStdString() + ":" +
                                        std::to_string(videos.size()));
                     });
    QObject::connect(&service, &VideoGuideService::error, [this](const QString& message) {
      events.push_back("error:" + message.toStdString());
    });
  }
};

void refresh_and_wait(VideoGuideService& service, const char* category) {
  service.refresh(QString::fromUtf8(category));
  testing::wait_until([&] { return !service.is_running(); });
}

TEST(VideoGuideServiceTest, SixNewestWithCheckedCoversKeptPerCategory) {
  ServiceBed bed;
  const std::string pic = bed.server.url("/pic/");
  bed.server.serve(kSearchPath,
                   search_body({search_hit("BV1a", "1", "一", 100, pic + "a.jpg"),
                                search_hit("BV1nodate", "2", "无日期", 0, pic + "n.jpg"),
                                search_hit("BV1b", "3", "二", 500, "\\\\host\\share\\b.jpg"),
                                search_hit("BV1a", "1", "重复", 999, pic + "a.jpg"),
                                search_hit("BV1c", "4", "三", 300, pic + "c.jpg"),
                                search_hit("a:b", "4", "坏编号", 300, pic + "c.jpg"),
                                search_hit("BV1d", "4", "四", 200, pic + "d.jpg"),
                                search_hit("BV1e", "4", "五", 400, pic + "e.jpg")}));
  bed.server.serve("/pic/c.jpg", testing::picture_bytes(2048), "image/png");
  VideoGuideService service(nullptr, false, bed.context);
  VideoEvents seen(service);
  refresh_and_wait(service, "竞技场");
  EXPECT_EQ(seen.events, (std::vector<std::string>{"videos:竞技场:6"}));
  std::string order;
  for (const auto& video : seen.last)
    order += video.bvid + " ";
  EXPECT_EQ(order, "BV1b BV1e BV1c BV1d BV1a BV1nodate ");
  EXPECT_EQ(seen.last[0].cover, "");  // a network share never reaches the file loader
  EXPECT_EQ(seen.last[2].cover, bed.cache_file("game_video_covers/BV1c.jpg"));
  EXPECT_EQ(seen.last[3].cover, pic + "d.jpg");
  EXPECT_EQ(seen.last[5].date, "");
  EXPECT_EQ(seen.last[4].title, "一");
  EXPECT_NEAR(bed.clock->monotonic(), 0.1, 1e-9);

  const auto search = bed.server.requests_for(kSearchPath).at(0);
  EXPECT_EQ(search.query.at("keyword"), "游戏 竞技场");
  EXPECT_EQ(search.query.at("order"), "pubdate");
  EXPECT_EQ(search.query.at("page"), "1");
  EXPECT_EQ(search.headers.at("referer"), bed.context.sites.video_referer);

  // The cache outlives the service; failures show it, then say so.
  VideoGuideService later(nullptr, false, bed.context);
  EXPECT_EQ(later.cached("竞技场").size(), 6u);
  EXPECT_TRUE(later.cached("攻略").empty());
  VideoEvents later_seen(later);
  bed.server.fail_with(kSearchPath, 500);
  refresh_and_wait(later, "竞技场");
  refresh_and_wait(later, "攻略");
  bed.server.serve(kSearchPath, search_body({}));
  refresh_and_wait(later, "攻略");
  refresh_and_wait(later, "竞技场");
  ASSERT_EQ(later_seen.events.size(), 5u);
  EXPECT_EQ(later_seen.events[0], "videos:竞技场:6");
  EXPECT_EQ(later_seen.events[1].rfind("error:B站「竞技场」更新失败，展示缓存：HTTP 500", 0), 0u);
  EXPECT_EQ(later_seen.events[2].rfind("error:B站「攻略」更新失败，展示内置内容：HTTP 500", 0), 0u);
  EXPECT_EQ(later_seen.events[3], "error:B站「攻略」视频暂未获取到，展示内置内容");
  EXPECT_EQ(later_seen.events[4], "videos:竞技场:6");

  const size_t asked = bed.sent().size();
  VideoGuideService offline(nullptr, true, bed.context);
  VideoEvents offline_seen(offline);
  refresh_and_wait(offline, "竞技场");
  refresh_and_wait(offline, "攻略");
  EXPECT_EQ(offline_seen.events, (std::vector<std::string>{"videos:竞技场:6"}));
  EXPECT_EQ(bed.sent().size(), asked);
}

// A search API that holds every answer until released and notes the keywords.
struct HeldSearch {
  std::mutex mutex;
  std::condition_variable changed;
  bool held = true;
  std::vector<std::string> keywords;
  int answered = 0;

  HttpGet get() {
    return [this](const HttpRequest& request) {
      const QUrlQuery query(QUrl(QString::fromStdString(request.url)));
      const std::string keyword = query.queryItemValue("keyword", QUrl::FullyDecoded).toStdString();
      std::unique_lock<std::mutex> lock(mutex);
      keywords.push_back(keyword);
      changed.wait(lock, [this] { return !held; });
      ++answered;
      // No cover address, so the only requests are the searches.
      const auto hit = search_hit("BV" + std::to_string(keywords.size()), "1", keyword, 1, "");
      return HttpResponse{200, search_body({hit}), ""};
    };
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex);
    held = false;
    changed.notify_all();
  }
};

TEST(VideoGuideServiceTest, RefreshesDuringAFetchRunAfterItLatestWinning) {
  struct Case {
    const char* name;
    std::vector<const char*> refreshes;  // the first starts, the rest land while it runs
    std::vector<std::string> fetched;
  };
  const Case cases[] = {
      {"A then B", {"竞技场", "攻略"}, {"游戏 竞技场", "游戏 攻略"}},
      {"A twice", {"竞技场", "竞技场"}, {"游戏 竞技场"}},
      {"latest pending wins", {"竞技场", "攻略", "斗祭战场"}, {"游戏 竞技场", "游戏 斗祭战场"}},
      {"other label searches itself", {"竞技场", "自定义"}, {"游戏 竞技场", "自定义"}},
  };
  for (const auto& c : cases) {
    ServiceBed bed;
    HeldSearch search;
    bed.context.get = search.get();
    VideoGuideService service(nullptr, false, bed.context);
    for (const char* category : c.refreshes)
      service.refresh(QString::fromUtf8(category));
    search.release();
    testing::wait_until([&] { return !service.is_running(); });
    std::lock_guard<std::mutex> lock(search.mutex);
    EXPECT_EQ(search.keywords, c.fetched) << c.name;
  }
}

TEST(VideoGuideServiceTest, ARefreshAskedForWhileResultsAreHandedOverIsNotLost) {
  ServiceBed bed;
  HeldSearch search;
  search.release();
  bed.context.get = search.get();
  VideoGuideService service(nullptr, false, bed.context);
  std::vector<std::string> ready;
  QObject::connect(&service, &VideoGuideService::videos_ready,
                   [&](const QString& category, const VideoList&) {
                     ready.push_back(category.toStdString());
                     if (category == "竞技场") {
                       service.refresh("攻略");      // starts at once
                       service.refresh("斗祭战场");  // waits for it
                     }
                   });
  service.refresh("竞技场");
  testing::wait_until([&] { return ready.size() == 3 && !service.is_running(); });
  EXPECT_EQ(ready, (std::vector<std::string>{"竞技场", "攻略", "斗祭战场"}));
  EXPECT_EQ(service.cached("攻略").size(), 1u);
}

TEST(VideoGuideServiceTest, AServiceDestroyedMidFetchDropsItsWorkersResults) {
  ServiceBed bed;
  auto search = std::make_shared<HeldSearch>();
  bed.context.get = [search](const HttpRequest& request) { return search->get()(request); };
  bool delivered = false;
  {
    VideoGuideService service(nullptr, false, bed.context);
    QObject::connect(&service, &VideoGuideService::videos_ready, [&] { delivered = true; });
    service.refresh("竞技场");
  }
  search->release();
  // The worker finishes against a service that is gone; nothing arrives.
  testing::wait_until([&] {
    std::lock_guard<std::mutex> lock(search->mutex);
    return search->answered == 1;
  });
  QCoreApplication::processEvents();
  EXPECT_FALSE(delivered);
}

}  // namespace
}  // namespace quillet::home
