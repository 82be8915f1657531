#include <gtest/gtest.h>

#include <tuple>

#include "home/activity_guide_service.h"
#include "home/game_news_service.h"
#include "home/home_cache.h"
#include "service_fixture.h"

namespace quillet::home {
namespace {

using testing::ServiceBed;

// Every signal of a service, in order, as text.
template <typename Service>
std::vector<std::string> run(Service& service) {
  std::vector<std::string> events;
  if constexpr (std::is_same_v<Service, GameNewsService>) {
    QObject::connect(&service, &GameNewsService::news_ready, [&](const NewsResult& news) {
      std::string line = "news:";
      for (const auto& item : news.update)
        line += "U " + item.title + ";";
      for (const auto& item : news.server)
        line += "S " + item.title + ";";
      events.push_back(line);
    });
  } else {
    QObject::connect(&service, &ActivityGuideService::guides_ready, [&](const GuideList& guides) {
      std::string line = "guides:";
      for (const auto& guide : guides)
        line += guide.name + ";";
      events.push_back(line);
    });
  }
  QObject::connect(&service, &Service::error, [&](const QString& message) {
    events.push_back("error:" + message.toStdString());
  });
  service.refresh();
  testing::wait_until([&] { return !service.is_running(); });
  QObject::disconnect(&service, nullptr, nullptr, nullptr);
  return events;
}

std::string news_page(const std::string& rows) {
  return testing::encode_as("<html><body>" + rows + "</body></html>", "GBK");
}

TEST(GameNewsServiceTest, FreshNewsIsKeptAndShownFromTheCacheWhenTheSiteFails) {
  ServiceBed bed;
  GameNewsService service(nullptr, false, bed.context);
  bed.server.serve(
      kNewsPath,
      news_page(
          R"(<a href="/n/1"><span class="title">更新公告</span><span class="date">2026-10-23</span></a>
<a href="/n/2"><span class="title">合服公告</span><span class="date">2026-10-22</span></a>)"),
      "text/html; charset=gbk");
  EXPECT_EQ(run(service), (std::vector<std::string>{"news:U 更新公告;S 合服公告;"}));
  ASSERT_EQ(bed.server.requests_for(kNewsPath).size(), 1u);
  EXPECT_EQ(bed.server.requests_for(kNewsPath)[0].headers.at("user-agent"), kNewsUserAgent);
  const auto cached = cache_read(bed.cache_file("game_news.json"));
  ASSERT_TRUE(cached.has_value());
  EXPECT_EQ((*cached)["update"][0]["url"], bed.server.url("/n/1"));

  // Parsed to nothing: the cache stands in, silently.
  bed.server.serve(kNewsPath, news_page("维护中"));
  EXPECT_EQ(run(service), (std::vector<std::string>{"news:U 更新公告;S 合服公告;"}));

  bed.server.fail_with(kNewsPath, 500);
  auto events = run(service);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], "news:U 更新公告;S 合服公告;");
  EXPECT_EQ(events[1].rfind("error:官网公告更新失败，展示缓存：HTTP 500", 0), 0u) << events[1];

  std::filesystem::remove(bed.cache_file("game_news.json"));
  events = run(service);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].rfind("error:官网公告更新失败，保留内置公告：HTTP 500", 0), 0u) << events[0];

  bed.server.serve(kNewsPath, news_page("维护中"));
  EXPECT_EQ(run(service), (std::vector<std::string>{"error:官网公告暂未解析到内容，保留内置公告"}));
}

// A site that stalls its error page, drips its page or never ends it: the
// refresh ends with the user's message, and the next one can run.
TEST(GameNewsServiceTest, AHostileSiteEndsTheRefreshWithItsMessage) {
  ServiceBed bed;
  const HttpGet inner = bed.context.get;
  // The endless body must reach the size limit before the whole-request
  // limit, even in a slow (sanitized, loaded) build: it gets a longer one.
  int total_ms = 1500;
  bed.context.get = [inner, &total_ms](HttpRequest request) {
    request.timeout_seconds = 1;
    request.total_timeout_ms = total_ms;
    return inner(request);
  };
  GameNewsService service(nullptr, false, bed.context);
  const std::tuple<std::function<void()>, std::string, int> cases[] = {
      {[&] { bed.server.stall_error_body(kNewsPath, 503, std::string(4096, 'x'), 10); }, "HTTP 503",
       1500},
      {[&] { bed.server.drip(kNewsPath, 20); }, "not complete within 1500 ms", 1500},
      {[&] { bed.server.endless(kNewsPath); }, "body longer than 16777216 bytes", 60000},
  };
  for (const auto& [route, error, limit] : cases) {
    total_ms = limit;
    route();
    const auto events = run(service);
    ASSERT_EQ(events.size(), 1u) << error;
    EXPECT_EQ(events[0].rfind("error:官网公告更新失败，保留内置公告：" + error, 0), 0u)
        << events[0];
    EXPECT_FALSE(service.is_running());
  }
}

TEST(ActivityGuideServiceTest, RateLimitedApiFallsBackToTheFolderPage) {
  ServiceBed bed;
  ActivityGuideService service(nullptr, false, bed.context);
  bed.server.fail_with(kGuideApiPath, 429);
  const std::string blob = "/own/rep/blob/master/assets/home/activity_guides/";
  bed.server.serve(kGuideTreePath, "<a href=\"" + blob + "2026-09-30.png\"></a><a href=\"" + blob +
                                       "notes.txt\"></a><a href=\"" + blob +
                                       "2026-10-07.jpg\"></a>");
  EXPECT_EQ(run(service), (std::vector<std::string>{"guides:2026-10-07.jpg;2026-09-30.png;"}));
  EXPECT_EQ(bed.server.requests_for(kGuideApiPath)[0].query.at("ref"), "master");
  EXPECT_EQ(bed.server.requests_for(kGuideApiPath)[0].headers.at("user-agent"), kGuideApiUserAgent);
  EXPECT_EQ(bed.server.requests_for(kGuideTreePath)[0].headers.at("user-agent"), kBrowserUserAgent);
  const auto cached = cache_read(bed.cache_file("activity_guides.json"));
  ASSERT_TRUE(cached && cached->is_array());
  EXPECT_EQ(cached->size(), 2u);

  // Both sources down: the message, then the last synchronised list.
  bed.server.fail_with(kGuideTreePath, 500);
  const auto events = run(service);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].rfind("error:Gitee 活动攻略目录读取失败，使用上次同步：API: HTTP 429", 0), 0u)
      << events[0];
  EXPECT_NE(events[0].find("; 页面: HTTP 500"), std::string::npos) << events[0];
  EXPECT_EQ(events[1], "guides:2026-10-07.jpg;2026-09-30.png;");
}

TEST(ActivityGuideServiceTest, AnEmptyRemoteFolderEmptiesTheCache) {
  ServiceBed bed;
  cache_write(bed.cache_file("activity_guides.json"),
              to_json(GuideList{{"old.png", "https://x.test/old.png", 1, true}}));
  ActivityGuideService service(nullptr, false, bed.context);
  bed.server.serve(kGuideApiPath, "[]", "application/json");
  bed.server.serve(kGuideTreePath, "<html>空目录</html>");
  EXPECT_EQ(run(service), (std::vector<std::string>{"guides:"}));
  EXPECT_EQ(cache_read(bed.cache_file("activity_guides.json")), nlohmann::json::array());
}

TEST(HomeServicesOfflineTest, NoServiceSendsAnythingWhenOffline) {
  ServiceBed bed;
  cache_write(bed.cache_file("game_news.json"),
              to_json(NewsResult{{{"缓存更新公告", "2026-01-01", "https://x.test/1"}}, {}}));
  cache_write(bed.cache_file("activity_guides.json"),
              to_json(GuideList{{"cached.png", "https://x.test/c.png", 1, true}}));
  bed.server.serve(kNewsPath, news_page(""));
  bed.server.serve(kGuideApiPath, "[]");
  GameNewsService news(nullptr, true, bed.context);
  ActivityGuideService guides(nullptr, true, bed.context);
  EXPECT_EQ(run(news), (std::vector<std::string>{"news:U 缓存更新公告;"}));
  EXPECT_EQ(run(guides), (std::vector<std::string>{"guides:cached.png;"}));
  EXPECT_TRUE(bed.sent().empty());
}

TEST(HomeServicesOfflineTest, ResultsAlsoReachQueuedReceivers) {
  ServiceBed bed;
  cache_write(bed.cache_file("activity_guides.json"),
              to_json(GuideList{{"queued.png", "https://x.test/q.png", 1, true}}));
  ActivityGuideService guides(nullptr, true, bed.context);
  QObject receiver;
  GuideList received;
  QObject::connect(
      &guides, &ActivityGuideService::guides_ready, &receiver,
      [&](const GuideList& list) { received = list; }, Qt::QueuedConnection);
  guides.refresh();
  testing::wait_until([&] { return !received.empty(); });
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].name, "queued.png");
}

TEST(HomeServicesOfflineTest, TheProgramsNetworkSwitchKeepsRequestsOffTheWire) {
  ServiceBed bed;
  bed.server.serve(kNewsPath, news_page(""));
  qputenv("QLT_OFFLINE", "1");
  GameNewsService news(nullptr, false, bed.context);
  const auto events = run(news);
  qunsetenv("QLT_OFFLINE");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].rfind("error:官网公告更新失败，保留内置公告：", 0), 0u) << events[0];
  EXPECT_TRUE(bed.sent().empty());
}

}  // namespace
}  // namespace quillet::home
