#include <gtest/gtest.h>

#include "home/home_cache.h"
#include "home/home_feed_service.h"
#include "service_fixture.h"
#include "support/print_capture.h"

namespace quillet::home {
namespace {

using nlohmann::json;
using testing::search_body;
using testing::search_hit;
using testing::ServiceBed;

json feed_with(json sources) {
  return {{"updated_at", "2026-10-23"},
          {"sources", std::move(sources)},
          {"banners", json::array({{{"title", "内置"}, {"dynamic", true}, {"bvid", "BVlocal"}}})},
          {"boards",
           {{"update", {{"items", json::array()}}},
            {"server", json::object()},
            {"guides", json::object()}}}};
}

// What a load reported, in order: "feed:<updated_at>", "banners:<n>", "error:<text>".
struct FeedEvents {
  std::vector<std::string> events;
  json last_banners;
  explicit FeedEvents(HomeFeedService& service) {
    QObject::connect(&service, &HomeFeedService::feed_ready, [this](const json& feed) {
      events.push_back("feed:" + feed.value("updated_at", std::string()));
    });
    QObject::connect(&service, &HomeFeedService::banners_ready, [this](const json& banners) {
      last_banners = banners;
      events.push_back("banners:" + std::to_string(banners.size()));
    });
    QObject::connect(&service, &HomeFeedService::error, [this](const QString& message) {
      events.push_back("error:" + message.toStdString());
    });
  }
};

std::vector<std::string> run_load(ServiceBed& bed, bool offline, json* banners = nullptr) {
  HomeFeedService service(nullptr, offline, bed.context);
  FeedEvents seen(service);
  service.refresh();
  EXPECT_TRUE(service.is_running());
  service.refresh();  // ignored while the first load runs
  testing::wait_until([&] { return !service.is_running(); });
  if (banners)
    *banners = seen.last_banners;
  return seen.events;
}

TEST(HomeFeedServiceTest, BrokenBuiltInFeedReportsAndSendsNoRequest) {
  ServiceBed bed;
  const json configured = {{"remote_url", bed.server.url("/remote.json")},
                           {"bilibili", {{"enabled", true}}}};
  json no_boards = feed_with(configured);
  no_boards.erase("boards");
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {std::nullopt, "首页内容加载失败：无法读取 " + bed.context.builtin_feed_path},
      {"{\"banners\": [", "首页内容加载失败：home_feed.json 不是有效的 JSON："},
      {no_boards.dump(), "首页内容加载失败：home_feed.json 结构不完整"},
  };
  for (const auto& [content, message] : cases) {
    std::filesystem::remove(bed.context.builtin_feed_path);
    if (content)
      testing::write_text(bed.context.builtin_feed_path, *content);
    const auto events = run_load(bed, false);
    ASSERT_EQ(events.size(), 1u) << message;
    EXPECT_EQ(events[0].rfind("error:" + message, 0), 0u) << events[0];
  }
  EXPECT_TRUE(bed.sent().empty());
}

TEST(HomeFeedServiceTest, OfflineShowsOnlyTheBuiltInFeedAndSendsNothing) {
  ServiceBed bed;
  bed.environment["QLT_HOME_FEED_URL"] = bed.server.url("/env.json");
  testing::write_text(
      bed.context.builtin_feed_path,
      feed_with({{"remote_url", bed.server.url("/remote.json")}, {"bilibili", {{"enabled", true}}}})
          .dump());
  bed.server.serve("/env.json", feed_with(json::object()).dump());
  EXPECT_EQ(run_load(bed, true), (std::vector<std::string>{"feed:2026-10-23"}));
  EXPECT_TRUE(bed.sent().empty());
}

TEST(HomeFeedServiceTest, EnvironmentAddressWinsAndAValidRemoteFeedIsShownAndKept) {
  ServiceBed bed;
  bed.environment["QLT_HOME_FEED_URL"] = "  " + bed.server.url("/env.json") + " ";
  testing::write_text(bed.context.builtin_feed_path,
                      feed_with({{"remote_url", bed.server.url("/remote.json")}}).dump());
  json remote = feed_with(json::object());
  remote["updated_at"] = "远程";
  bed.server.serve("/env.json", remote.dump());
  bed.server.serve("/remote.json", feed_with(json::object()).dump());
  EXPECT_EQ(run_load(bed, false), (std::vector<std::string>{"feed:2026-10-23", "feed:远程"}));
  EXPECT_EQ(bed.server.requests_for("/env.json").size(), 1u);
  EXPECT_TRUE(bed.server.requests_for("/remote.json").empty());
  EXPECT_EQ(bed.server.requests_for("/env.json")[0].headers.at("user-agent"), kBrowserUserAgent);
  EXPECT_EQ(cache_read(bed.cache_file("home_feed.json")), remote);
}

TEST(HomeFeedServiceTest, RejectedRemoteFeedIsLoggedAndTheBuiltInStays) {
  ServiceBed bed;
  testing::write_text(bed.context.builtin_feed_path,
                      feed_with({{"remote_url", bed.server.url("/remote.json")}}).dump());
  json guides_list = feed_with(json::object());
  guides_list["boards"]["guides"] = json::array();
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { bed.server.serve("/remote.json", guides_list.dump()); },
       "远程 home_feed.json 结构不完整"},
      {[&] { bed.server.serve("/remote.json", "<html>"); }, "parse error"},
      {[&] { bed.server.fail_with("/remote.json", 404); }, "HTTP 404"},
  };
  for (const auto& [serve, reason] : cases) {
    serve();
    quillet::testing::PrintCapture printed;
    EXPECT_EQ(run_load(bed, false), (std::vector<std::string>{"feed:2026-10-23"})) << reason;
    EXPECT_EQ(printed.count_prefix("[首页] 远程内容暂不可用，已展示本地内容："), 1u) << reason;
    ASSERT_FALSE(printed.lines().empty());
    EXPECT_NE(printed.lines()[0].find(reason), std::string::npos) << printed.lines()[0];
  }
  EXPECT_FALSE(std::filesystem::exists(bed.cache_file("home_feed.json")));
}

TEST(HomeFeedServiceTest, OfficialBannersNewestThreeOnceEachWithCheckedCovers) {
  ServiceBed bed;
  testing::write_text(
      bed.context.builtin_feed_path,
      feed_with({{"bilibili", {{"enabled", true}, {"keywords", {"甲", "乙"}}, {"max_pages", 2}}}})
          .dump());
  const std::string pic = bed.server.url("/pic/");
  bed.server.serve(kSearchPath,
                   search_body({search_hit("BV1old", "777", "旧", 100, pic + "old.jpg"),
                                search_hit("BV1new", "777", "<em>新</em>", 300, pic + "new.jpg"),
                                search_hit("BV1mid", "777", "中", 200, pic + "mid.jpg"),
                                search_hit("BV1oldest", "777", "最旧", 50, pic + "oldest.jpg"),
                                search_hit("BV1other", "888", "别的账号", 999, pic + "x.jpg"),
                                search_hit("../../x", "777", "坏编号", 999, pic + "x.jpg")}));
  bed.server.serve("/pic/new.jpg", testing::picture_bytes(4000), "image/png");
  bed.server.serve("/pic/mid.jpg", testing::error_page(4000), "text/html");
  json banners;
  EXPECT_EQ(run_load(bed, false, &banners),
            (std::vector<std::string>{"feed:2026-10-23", "banners:3"}));
  ASSERT_EQ(banners.size(), 3u);
  EXPECT_EQ(banners[0]["bvid"], "BV1new");
  EXPECT_EQ(banners[0]["title"], "新");
  EXPECT_EQ(banners[0]["image"], bed.cache_file("covers/BV1new.jpg"));
  EXPECT_EQ(banners[1]["bvid"], "BV1mid");
  EXPECT_EQ(banners[1]["image"], pic + "mid.jpg");  // an error page is no cover
  EXPECT_EQ(banners[2]["bvid"], "BV1old");
  EXPECT_EQ(banners[2]["url"], bed.server.url("/video/BV1old"));
  EXPECT_EQ(cache_read(bed.cache_file("bilibili_banner.json")), banners);
  EXPECT_FALSE(std::filesystem::exists(bed.cache_file("covers/BV1mid.jpg")));

  // Two texts times two pages, each with the platform's headers and keys.
  const auto searches = bed.server.requests_for(kSearchPath);
  ASSERT_EQ(searches.size(), 4u);
  EXPECT_EQ(searches[0].query.at("keyword"), "甲");
  EXPECT_EQ(searches[1].query.at("page"), "2");
  EXPECT_EQ(searches[3].query.at("keyword"), "乙");
  EXPECT_EQ(searches[0].query.at("search_type"), "video");
  EXPECT_EQ(searches[0].headers.at("referer"), bed.context.sites.video_referer);
  EXPECT_NEAR(bed.clock->monotonic(), 0.8, 1e-9);

  // Covers over 1 KiB that decode are not fetched again.
  run_load(bed, false);
  EXPECT_EQ(bed.server.requests_for("/pic/new.jpg").size(), 1u);
  EXPECT_EQ(bed.server.requests_for("/pic/mid.jpg").size(), 2u);
}

TEST(HomeFeedServiceTest, SearchFailuresAndUnreadableSettingsEndInTheirMessages) {
  ServiceBed bed;
  const auto load_with = [&](json video_settings) {
    testing::write_text(bed.context.builtin_feed_path,
                        feed_with({{"bilibili", std::move(video_settings)}}).dump());
    return run_load(bed, false);
  };
  bed.server.fail_with(kSearchPath, 500);
  auto events = load_with({{"enabled", true}});
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].rfind("error:B站官方视频获取失败，保留本地封面：HTTP 500", 0), 0u)
      << events[1];
  // A failing text ends its pages: one request per text.
  EXPECT_EQ(bed.server.requests_for(kSearchPath).size(), 3u);

  bed.server.serve(kSearchPath, search_body({search_hit("BV1x", "888", "别的账号", 1)}));
  EXPECT_EQ(load_with({{"enabled", true}}), (std::vector<std::string>{"feed:2026-10-23"}));

  const size_t before = bed.sent().size();
  events = load_with({{"enabled", true}, {"max_pages", "两页"}});
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].rfind("error:首页内容加载失败：max_pages 不是整数", 0), 0u) << events[1];
  EXPECT_EQ(load_with({{"enabled", false}}), (std::vector<std::string>{"feed:2026-10-23"}));
  EXPECT_EQ(bed.sent().size(), before);
}

}  // namespace
}  // namespace quillet::home
