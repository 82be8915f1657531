#include <gtest/gtest.h>

#include "home/game_news.h"
#include "home/page_decoding.h"
#include "home_fixtures.h"

namespace quillet::home {
namespace {

constexpr const char* kRoot = "https://news.test";

// A list page as the official site writes it, with every awkwardness at once.
const std::string kNewsPage = R"html(<html><body><ul class="list">
<li><a href="/news/1.shtml" target="_blank"><span class="title">《忍者对决》<b>10月23日</b>更新公告</span>
  <span class="date">2026-10-23</span></a></li>
<li><A HREF="//cdn.test/news/2.shtml"><SPAN CLASS="TITLE">新服&amp;开服
预告</SPAN><SPAN class="Date">2026-10-25</SPAN></A></li>
<li><a href="news/3.shtml"><span class="title">二合公告：S1 &lt;合&gt; S2</span><span class="date">2026-10-20</span></a></li>
<li><a href="/news/1.shtml"><span class="title">重复地址的更新公告</span><span class="date">2026-10-30</span></a></li>
<li><a href="/news/4.shtml"><span class="title"> <i></i> </span><span class="date">2026-10-29</span></a></li>
<li><a href="/news/5.shtml"><span class="title">合服活动与更新公告</span><span class="date">2026-10-22</span></a></li>
<li><a href="https://other.test/6"><span class="title">合公告 第三批</span><span class="date">2026-10-18</span></a></li>
<li><a href="/news/7.shtml"><span class="title">周末福利</span><span class="date">2026-10-28</span></a></li>
<li><a href="/news/8.shtml"><span class="title">12月1日更新公告</span><span class="date">2026-10-21</span></a></li>
<li><a href="/news/9.shtml"><span class="title">开服狂欢</span><span class="date">2026-10-19</span></a></li>
<li><a class="x" href="/news/10.shtml"><span class="title">合服 不匹配：属性在前</span><span class="date">2026-10-31</span></a></li>
</ul></body></html>)html";

TEST(GameNewsParseTest, ScrapesEveryAnchorCleanedResolvedAndOnce) {
  const auto items = parse_news(decode_news_page(testing::encode_as(kNewsPage, "GBK")), kRoot);
  struct Expected {
    const char* title;
    const char* date;
    const char* url;
  };
  const Expected expected[] = {
      {"《忍者对决》10月23日更新公告", "2026-10-23", "https://news.test/news/1.shtml"},
      {"新服&开服\n预告", "2026-10-25", "https://cdn.test/news/2.shtml"},
      {"二合公告：S1 <合> S2", "2026-10-20", "https://news.test/news/3.shtml"},
      {"合服活动与更新公告", "2026-10-22", "https://news.test/news/5.shtml"},
      {"合公告 第三批", "2026-10-18", "https://other.test/6"},
      {"周末福利", "2026-10-28", "https://news.test/news/7.shtml"},
      {"12月1日更新公告", "2026-10-21", "https://news.test/news/8.shtml"},
      {"开服狂欢", "2026-10-19", "https://news.test/news/9.shtml"},
  };
  ASSERT_EQ(items.size(), std::size(expected));
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].title, expected[i].title) << i;
    EXPECT_EQ(items[i].date, expected[i].date) << i;
    EXPECT_EQ(items[i].url, expected[i].url) << i;
  }
}

TEST(GameNewsParseTest, ClassifiesNewestFirstTwoOfEach) {
  const NewsResult result = classify_news(parse_news(kNewsPage, kRoot));
  ASSERT_EQ(result.update.size(), 2u);
  EXPECT_EQ(result.update[0].title, "《忍者对决》10月23日更新公告");
  // Both words: an update, never a server announcement.
  EXPECT_EQ(result.update[1].title, "合服活动与更新公告");
  ASSERT_EQ(result.server.size(), 2u);
  EXPECT_EQ(result.server[0].title, "新服&开服\n预告");
  EXPECT_EQ(result.server[1].title, "二合公告：S1 <合> S2");
}

TEST(GameNewsParseTest, EveryServerWordCountsAndEqualDatesKeepPageOrder) {
  const char* words[] = {"合公告", "合服", "二合", "新服", "开服"};
  for (const char* word : words) {
    const auto result = classify_news({{std::string("甲") + word, "2026-01-01", "u"}});
    EXPECT_EQ(result.server.size(), 1u) << word;
    EXPECT_TRUE(result.update.empty()) << word;
  }
  const auto same_day = classify_news({{"第一条更新公告", "2026-01-01", "a"},
                                       {"第二条更新公告", "2026-01-01", "b"},
                                       {"第三条更新公告", "2026-01-01", "c"}});
  ASSERT_EQ(same_day.update.size(), 2u);
  EXPECT_EQ(same_day.update[0].url, "a");
  EXPECT_EQ(same_day.update[1].url, "b");
  EXPECT_TRUE(classify_news(parse_news("<html>维护中</html>", kRoot)).empty());
}

TEST(GameNewsParseTest, PageValidOnlyAsGb18030StillParses) {
  const std::string page = testing::encode_as(
      R"(<a href="/n"><span class="title">新服€开启</span><span class="date">2026-10-01</span></a>)",
      "GB18030");
  const auto items = parse_news(decode_news_page(page), kRoot);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].title, "新服€开启");
}

}  // namespace
}  // namespace quillet::home
