#include <gtest/gtest.h>

#include "home/home_text.h"
#include "home/http_get.h"
#include "home/page_decoding.h"
#include "home_fixtures.h"

namespace quillet::home {
namespace {

struct TextCase {
  const char* raw;
  const char* clean;
};

TEST(HomeTextTest, CleanTextRemovesTagsThenDecodesEntitiesAndTrims) {
  const TextCase cases[] = {
      {"  <em class=\"keyword\">忍者</em>对决  ", "忍者对决"},
      {"<b><i>更新</i>公告</b>", "更新公告"},
      {"A &amp; B", "A & B"},
      {"A &amp B", "A & B"},
      {"&lt;img src=x&gt;", "<img src=x>"},  // decoded last: shown as text, not markup
      {"&#39;引号&#39; &#x4e00;&#20108;", "'引号' 一二"},
      {"&middot;&hellip;&nbsp;end",
       "·…\xC2\xA0"
       "end"},
      {"&unknown; &#; &", "&unknown; &#; &"},
      {"&#0; &#xD800;", "\xEF\xBF\xBD \xEF\xBF\xBD"},
      {"a < b", "a < b"},  // no closing ">": not a tag
      {"\n\t <span>\n</span> \n", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(clean_text(std::string(c.raw)), c.clean) << c.raw;
  EXPECT_EQ(clean_text(nlohmann::json()), "");
  EXPECT_EQ(clean_text(nlohmann::json(42)), "42");
}

TEST(HomeTextTest, HttpsUrlUpgradesSchemeRelativeAndPlainHttp) {
  const TextCase cases[] = {
      {" //img.test/a.jpg ", "https://img.test/a.jpg"},
      {"http://img.test/a.jpg", "https://img.test/a.jpg"},
      {"https://img.test/a.jpg", "https://img.test/a.jpg"},
      {"\\\\host\\share\\a.jpg", "\\\\host\\share\\a.jpg"},
      {"file:///etc/passwd", "file:///etc/passwd"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(https_url(c.raw), c.clean) << c.raw;
  EXPECT_TRUE(is_https("https://img.test/a.jpg"));
  EXPECT_FALSE(is_https("\\\\host\\share\\a.jpg"));
  EXPECT_FALSE(is_https("https://"));
}

TEST(HomeTextTest, QueryValuesArePercentEncodedAsUtf8) {
  EXPECT_EQ(with_query("https://api.test/x", {{"keyword", "忍者 对决&a=b"}, {"page", "2"}}),
            "https://api.test/x?keyword=%E5%BF%8D%E8%80%85%20%E5%AF%B9%E5%86%B3%26a%3Db&page=2");
}

TEST(PageDecodingTest, GbkPagesDecodeStrictlyAndOthersAsGb18030WithReplacement) {
  const std::string gbk = testing::encode_as("更新公告 合服", "GBK");
  EXPECT_EQ(decode_gbk_strict(gbk), "更新公告 合服");
  EXPECT_EQ(decode_news_page(gbk), "更新公告 合服");

  // "€" and a character outside the basic plane exist only in GB18030.
  const std::string gb18030 = testing::encode_as("新服€𠀀开服", "GB18030");
  EXPECT_FALSE(decode_gbk_strict(gb18030).has_value());
  EXPECT_EQ(decode_news_page(gb18030), "新服€𠀀开服");

  // Bytes neither can read become U+FFFD, the rest of the page survives.
  const std::string broken = testing::encode_as("开服", "GB18030") + "\xFF" +
                             testing::encode_as("公告", "GB18030") + "\x81";
  EXPECT_FALSE(decode_gbk_strict(broken).has_value());
  EXPECT_EQ(decode_news_page(broken), "开服\xEF\xBF\xBD公告\xEF\xBF\xBD");
  EXPECT_EQ(decode_news_page(""), "");
}

}  // namespace
}  // namespace quillet::home
