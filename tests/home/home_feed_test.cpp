#include <gtest/gtest.h>

#include "home/home_feed.h"

namespace quillet::home {
namespace {

using nlohmann::json;

json minimal_feed() {
  return {{"banners", json::array()},
          {"boards",
           {{"update", json::object()}, {"server", json::object()}, {"guides", json::object()}}}};
}

TEST(HomeFeedTest, ValidityNeedsBannerListAndThreeBoardMaps) {
  EXPECT_TRUE(valid_feed(minimal_feed()));
  const std::vector<std::pair<const char*, json>> broken = {
      {"not a map", json::array()},
      {"banners a map",
       [] {
         json f = minimal_feed();
         f["banners"] = json::object();
         return f;
       }()},
      {"no boards",
       [] {
         json f = minimal_feed();
         f.erase("boards");
         return f;
       }()},
      {"guides a list",
       [] {
         json f = minimal_feed();
         f["boards"]["guides"] = json::array();
         return f;
       }()},
      {"server missing",
       [] {
         json f = minimal_feed();
         f["boards"].erase("server");
         return f;
       }()},
      {"update null",
       [] {
         json f = minimal_feed();
         f["boards"]["update"] = nullptr;
         return f;
       }()},
  };
  for (const auto& [name, feed] : broken)
    EXPECT_FALSE(valid_feed(feed)) << name;
}

json with_video_settings(json settings) {
  json feed = minimal_feed();
  feed["sources"] = {{"bilibili", std::move(settings)}};
  return feed;
}

TEST(HomeFeedTest, PagesAndTimeoutAreClampedWholeNumbers) {
  struct Case {
    json pages;
    json timeout;
    int want_pages;
    int want_timeout;
  };
  const Case cases[] = {
      {0, 1, 1, 3},         {-4, 60, 1, 20},   {9, 8, 5, 8},          {4.9, 3.7, 4, 3},
      {"2", " 12 ", 2, 12}, {"+3", 19, 3, 19}, {1e300, -1e300, 5, 3}, {"99999999999", 5, 5, 5},
  };
  for (const auto& c : cases) {
    const auto settings = banner_settings(
        with_video_settings({{"max_pages", c.pages}, {"timeout", c.timeout}}), "", "");
    EXPECT_EQ(settings.max_pages, c.want_pages) << c.pages;
    EXPECT_EQ(settings.timeout, c.want_timeout) << c.timeout;
  }
  for (const json& bad :
       {json("2.5"), json("三"), json(""), json(nullptr), json::array(), json(true)}) {
    EXPECT_THROW(banner_settings(with_video_settings({{"max_pages", bad}}), "", ""),
                 std::runtime_error)
        << bad;
    EXPECT_THROW(banner_settings(with_video_settings({{"timeout", bad}}), "", ""),
                 std::runtime_error)
        << bad;
  }
  const auto defaults = banner_settings(minimal_feed(), "42", "游戏");
  EXPECT_FALSE(defaults.enabled);
  EXPECT_EQ(defaults.max_pages, 3);
  EXPECT_EQ(defaults.timeout, 8);
  EXPECT_EQ(defaults.official_mid, "42");
}

TEST(HomeFeedTest, SearchTextsFromKeywordsKeywordOrTheGameName) {
  struct Case {
    json settings;
    std::vector<std::string> searches;
  };
  const Case cases[] = {
      {{{"keywords", {"甲", "乙"}}}, {"甲", "乙"}},
      {{{"keywords", "单个"}}, {"单个"}},
      {{{"keywords", json::array()}, {"keyword", "爆料"}}, {"爆料", "游戏", "游戏 新忍者"}},
      {json::object(), {"游戏 忍者爆料", "游戏", "游戏 新忍者"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(banner_settings(with_video_settings(c.settings), "", "游戏").searches, c.searches)
        << c.settings;
  const auto numeric_mid = banner_settings(
      with_video_settings({{"enabled", true}, {"official_mid", 123456}}), "default", "");
  EXPECT_TRUE(numeric_mid.enabled);
  EXPECT_EQ(numeric_mid.official_mid, "123456");
  EXPECT_FALSE(banner_settings(with_video_settings({{"enabled", "yes"}}), "", "").enabled);
}

TEST(HomeFeedTest, RemoteAddressIsTrimmedText) {
  json feed = minimal_feed();
  EXPECT_EQ(feed_remote_url(feed), "");
  feed["sources"] = {{"remote_url", "  https://feed.test/home_feed.json \n"}};
  EXPECT_EQ(feed_remote_url(feed), "https://feed.test/home_feed.json");
}

}  // namespace
}  // namespace quillet::home
