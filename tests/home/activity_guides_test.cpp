#include <gtest/gtest.h>

#include "home/activity_guides.h"
#include "home_fixtures.h"

namespace quillet::home {
namespace {

const RemoteLocations kRepo{"https://code.test", "own", "rep"};
constexpr const char* kRaw = "https://code.test/own/rep/raw/master/";

TEST(ActivityGuidesTest, ImageNamesByExtensionInAnyCase) {
  for (const char* name : {"a.png", "B.JPG", "c.Jpeg", "d.webp", "e.BMP", "f.gif"})
    EXPECT_TRUE(is_image_name(name)) << name;
  for (const char* name : {"a.txt", "png", "a.png.exe", "a.svg", ""})
    EXPECT_FALSE(is_image_name(name)) << name;
}

TEST(ActivityGuidesTest, ContentsApiKeepsImageFilesWithHttpsAddresses) {
  const nlohmann::json entries = nlohmann::json::array({
      {{"type", "file"},
       {"name", "2026-10-23 活动.png"},
       {"size", 2048},
       {"download_url", "https://raw.test/x.png"}},
      {{"type", "file"}, {"name", "说明.md"}, {"download_url", "https://raw.test/y.md"}},
      {{"type", "dir"}, {"name", "old.png"}, {"download_url", "https://raw.test/old.png"}},
      {{"type", "file"},
       {"name", "空 格~.JPG"},
       {"download_url", ""},
       {"path", "assets/home/activity_guides/空 格~.JPG"}},
      {{"type", "file"}, {"name", "share.png"}, {"download_url", "\\\\host\\share\\a.png"}},
      {{"type", "file"},
       {"name", "plain.png"},
       {"download_url", "http://raw.test/p.png"},
       {"path", "assets/home/activity_guides/plain.png"}},
      {{"type", "file"}, {"name", "nowhere.png"}},
      "not a map",
  });
  const GuideList guides = parse_contents_api(entries.dump(), kRepo);
  ASSERT_EQ(guides.size(), 3u);
  EXPECT_EQ(guides[0].name, "2026-10-23 活动.png");
  EXPECT_EQ(guides[0].url, "https://raw.test/x.png");
  EXPECT_EQ(guides[0].size, 2048);
  EXPECT_EQ(guides[1].url,
            std::string(kRaw) + "assets/home/activity_guides/%E7%A9%BA%20%E6%A0%BC~.JPG");
  EXPECT_EQ(guides[1].size, 0);
  EXPECT_EQ(guides[2].name, "plain.png");
  EXPECT_EQ(guides[2].url, std::string(kRaw) + "assets/home/activity_guides/plain.png");
  EXPECT_TRUE(parse_contents_api(R"({"message":"rate limited"})", kRepo).empty());
  EXPECT_THROW(parse_contents_api("<html>", kRepo), std::runtime_error);
}

TEST(ActivityGuidesTest, FolderPageLinksBelowTheFolderOnceEach) {
  const std::string blob = "/own/rep/blob/master/assets/home/activity_guides/";
  const std::string page = "<a href=\"" + blob +
                           "2026-10-01%20a.png\">a</a>"
                           "<a href=\"https://code.test" +
                           blob +
                           "2026-10-09.jpg?raw=true#top\">b</a>"
                           "<a href=\"" +
                           blob +
                           "2026-10-01%20a.png\">again</a>"
                           "<a href=\"" +
                           blob +
                           "readme.md\">not an image</a>"
                           "<a HREF=\"" +
                           blob +
                           "upper.png\">upper-case attribute</a>"
                           "<a href=\"/own/rep/blob/master/other/x.png\">elsewhere</a>"
                           "<a href=\"" +
                           blob +
                           "#frag\">empty name</a>"
                           "<a href=\"\">empty</a><a href=\"" +
                           blob + "%E6%B4%BB%E5%8A%A8.webp\">encoded</a>";
  const GuideList guides = parse_folder_page(page, kRepo);
  ASSERT_EQ(guides.size(), 3u);
  EXPECT_EQ(guides[0].name, "2026-10-01 a.png");
  EXPECT_EQ(guides[0].url, std::string(kRaw) + "assets/home/activity_guides/2026-10-01%20a.png");
  EXPECT_EQ(guides[1].name, "2026-10-09.jpg");
  EXPECT_EQ(guides[2].name, "活动.webp");
  EXPECT_EQ(guides[2].size, 0);
}

TEST(ActivityGuidesTest, SortedByFoldedNameNewestDateFirst) {
  GuideList guides = {{"2026-09-30.png", "", 0, true},
                      {"b.png", "", 0, true},
                      {"2026-10-02.png", "", 0, true},
                      {"A.png", "", 0, true}};
  sort_guides(guides);
  std::vector<std::string> names;
  for (const auto& guide : guides)
    names.push_back(guide.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"b.png", "A.png", "2026-10-02.png", "2026-09-30.png"}));
}

}  // namespace
}  // namespace quillet::home
