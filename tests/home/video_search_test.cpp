#include <gtest/gtest.h>

#include "home/cover_store.h"
#include "home/video_search.h"
#include "home_fixtures.h"

namespace quillet::home {
namespace {

using testing::search_hit;

TEST(VideoSearchTest, ParsesResultsSkippingIdsThatAreNotSafeFileNames) {
  const std::string body = testing::search_body({
      search_hit("BV1aa", "7", "<em class=\"keyword\">忍者</em>&amp;对决", 1700000000),
      search_hit("../../evil", "7", "路径", 1),
      search_hit("BV\\x", "7", "反斜杠", 1),
      search_hit("C:x", "7", "盘符", 1),
      search_hit("BV1 2", "7", "空格", 1),
      search_hit("", "7", "无编号", 1),
      search_hit(std::string(kMaxVideoIdLength + 1, 'A'), "7", "过长", 1),
      search_hit(std::string(kMaxVideoIdLength, 'A'), "7", "最长", 1),
      search_hit("BV1bb", "8", "无日期", 0),
  });
  const auto hits = parse_search_results(body);
  ASSERT_TRUE(hits.has_value());
  ASSERT_EQ(hits->size(), 3u);
  EXPECT_EQ((*hits)[0].bvid, "BV1aa");
  EXPECT_EQ((*hits)[0].title, "忍者&对决");
  EXPECT_EQ((*hits)[0].mid, "7");
  EXPECT_EQ((*hits)[0].pubdate, 1700000000);
  EXPECT_EQ((*hits)[1].title, "最长");
  EXPECT_EQ((*hits)[2].pubdate, 0);
}

TEST(VideoSearchTest, BodiesWithoutResultsGiveNoneAndNonJsonGivesNothing) {
  for (const char* body : {"{}", R"({"data":null})", R"({"data":{}})", R"({"data":{"result":5}})",
                           R"({"data":{"result":[1,"x",null]}})", "[]"}) {
    const auto hits = parse_search_results(body);
    ASSERT_TRUE(hits.has_value()) << body;
    EXPECT_TRUE(hits->empty()) << body;
  }
  EXPECT_FALSE(parse_search_results("<html>风控</html>").has_value());
  EXPECT_FALSE(parse_search_results(std::string(100, '[')).has_value());
}

TEST(VideoSearchTest, NewestFirstWithUndatedLastAndCoversOnlyOverHttps) {
  std::vector<VideoHit> hits = {{"A", "", "", "", "", "//i.test/a.jpg", 0},
                                {"B", "", "", "", "", "http://i.test/b.jpg", 20},
                                {"C", "", "", "", "", "\\\\host\\share\\c.jpg", 30},
                                {"D", "", "", "", "", "file:///c.jpg", 20}};
  sort_newest_first(hits);
  std::string order;
  for (const auto& hit : hits)
    order += hit.bvid;
  EXPECT_EQ(order, "CBDA");
  EXPECT_EQ(cover_address(hits[0]), "");
  EXPECT_EQ(cover_address(hits[1]), "https://i.test/b.jpg");
  EXPECT_EQ(cover_address(hits[2]), "");
  EXPECT_EQ(cover_address(hits[3]), "https://i.test/a.jpg");
}

TEST(VideoSearchTest, RecordsCarryThePageAddressAndTheLocalDate) {
  HomeSites sites;
  sites.video_web_host = "https://web.test";
  const VideoHit dated{"BV1", "7", "标题", "作者", "1:00", "//i.test/c.jpg", 1761220800};
  const VideoRecord record = video_record(dated, "/cache/BV1.jpg", sites);
  EXPECT_EQ(record.url, "https://web.test/video/BV1");
  EXPECT_EQ(record.date.size(), 10u);
  EXPECT_EQ(record.date.substr(0, 8), "2025-10-");
  EXPECT_EQ(record.cover, "/cache/BV1.jpg");
  EXPECT_EQ(video_record({"BV2", "", "", "", "", "", 0}, "", sites).date, "");

  const auto banner = banner_record(dated, "/cache/BV1.jpg", sites);
  EXPECT_EQ(banner["remote_image"], "https://i.test/c.jpg");
  EXPECT_EQ(banner["image"], "/cache/BV1.jpg");
  EXPECT_EQ(banner["dynamic"], "bilibili_official_latest");
  EXPECT_EQ(banner["subtitle"], "B站官方·最新爆料");
  EXPECT_EQ(banner["badge"], "B站官方");
  EXPECT_EQ(banner["pubdate"], 1761220800);
}

}  // namespace
}  // namespace quillet::home
