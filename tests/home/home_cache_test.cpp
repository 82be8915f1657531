#include <gtest/gtest.h>

#include <sys/stat.h>

#include <mutex>

#include "home/cover_store.h"
#include "home/home_cache.h"
#include "home_fixtures.h"

namespace quillet::home {
namespace {

using testing::TempDir;

TEST(HomeCacheDirTest, PerUserFolderFirstThenTheTemporaryFolder) {
  TempDir root("dir");
  const auto below = [&](const char* base) {
    return (root.path / base / "QLT" / "cache" / "home").string();
  };
  EXPECT_EQ(choose_cache_dir(root.file("appdata"), root.file("home"), root.file("tmp")),
            below("appdata"));
  EXPECT_EQ(choose_cache_dir("", root.file("home"), root.file("tmp")), below("home"));
  EXPECT_FALSE(std::filesystem::exists(below("home") + "/.write_test"));

  // A per-user folder that cannot hold a directory: the temporary one, as is.
  testing::write_text(root.path / "blocked", "a file, not a folder");
  EXPECT_EQ(choose_cache_dir(root.file("blocked"), root.file("home"), root.file("tmp")),
            below("tmp"));
  if (::geteuid() != 0) {
    std::filesystem::create_directories(root.path / "readonly");
    ::chmod(root.file("readonly").c_str(), 0500);
    EXPECT_FALSE(is_writable_dir(root.file("readonly")));
    EXPECT_EQ(choose_cache_dir(root.file("readonly"), "", root.file("tmp")), below("tmp"));
    ::chmod(root.file("readonly").c_str(), 0700);
  }
}

TEST(HomeCacheFileTest, JsonCachesRoundTripAndBrokenFilesReadAsNothing) {
  TempDir dir("json");
  const std::string path = dir.file("sub/game_news.json");
  cache_write(path, {{"title", "更新公告"}, {"n", 1}});
  EXPECT_EQ(testing::read_text(path), "{\n  \"n\": 1,\n  \"title\": \"更新公告\"\n}");
  EXPECT_EQ(cache_read(path), (nlohmann::json{{"title", "更新公告"}, {"n", 1}}));

  cache_write(path, nlohmann::json::array());
  EXPECT_EQ(cache_read(path), nlohmann::json::array());
  // Nothing but the cache itself is left in the folder.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path / "sub"))
    ++files;
  EXPECT_EQ(files, 1u);

  testing::write_text(dir.path / "torn.json", "{\"update\": [");
  EXPECT_FALSE(cache_read(dir.file("torn.json")).has_value());
  EXPECT_FALSE(cache_read(dir.file("missing.json")).has_value());
  testing::write_text(dir.path / "deep.json", std::string(5000, '['));
  EXPECT_FALSE(cache_read(dir.file("deep.json")).has_value());
}

TEST(HomeCacheFileTest, AtomicWriteNeverFollowsAPlantedTemporaryName) {
  TempDir dir("plant");
  const std::string target = dir.file("home_feed.json");
  testing::write_text(dir.path / "victim", "keep");
  std::filesystem::create_symlink(dir.path / "victim", dir.path / "home_feed.json.tmp");
  ASSERT_TRUE(write_file_atomically(target, "new"));
  EXPECT_EQ(testing::read_text(target), "new");
  EXPECT_EQ(testing::read_text(dir.path / "victim"), "keep");
  EXPECT_FALSE(write_file_atomically(dir.file("victim/inside"), "x"));
}

// A GET that answers from a table and logs what was asked.
struct CoverHost {
  std::map<std::string, HttpResponse> answers;
  std::vector<std::string> asked;
  HttpGet get() {
    return [this](const HttpRequest& request) {
      asked.push_back(request.url);
      const auto found = answers.find(request.url);
      return found == answers.end() ? HttpResponse{404, "", ""} : found->second;
    };
  }
};

TEST(CoverStoreTest, CoversNearOneKibibyteAndBrokenBodies) {
  const std::string url = "https://img.test/c.jpg";
  struct Case {
    const char* name;
    std::optional<std::string> on_disk;
    HttpResponse answer;
    bool requested;
    bool kept;  // a cover file is given back
    std::optional<std::string> file_after;
  };
  const std::string big = testing::picture_bytes(1025);
  const std::string fresh = testing::picture_bytes(4096);
  const Case cases[] = {
      {"valid over 1 KiB on disk: reused", big, {}, false, true, big},
      {"exactly 1 KiB on disk: fetched again",
       testing::picture_bytes(1024),
       {200, fresh, ""},
       true,
       true,
       fresh},
      {"error page over 1 KiB on disk: fetched again",
       testing::error_page(2000),
       {200, fresh, ""},
       true,
       true,
       fresh},
      {"body under 1 KiB: not kept",
       std::nullopt,
       {200, testing::picture_bytes(1023), ""},
       true,
       false,
       std::nullopt},
      {"body of exactly 1 KiB: kept",
       std::nullopt,
       {200, testing::picture_bytes(1024), ""},
       true,
       true,
       testing::picture_bytes(1024)},
      {"HTML error page with status 200: not kept",
       std::nullopt,
       {200, testing::error_page(3000), ""},
       true,
       false,
       std::nullopt},
      {"error status: old torn file stays untouched",
       std::string("torn"),
       {500, fresh, ""},
       true,
       false,
       std::string("torn")},
      {"transport failure", std::nullopt, {0, "", "超时"}, true, false, std::nullopt},
  };
  for (const auto& c : cases) {
    TempDir dir("cover");
    const auto file = dir.path / "covers" / "BV1x.jpg";
    if (c.on_disk)
      testing::write_text(file, *c.on_disk);
    CoverHost host;
    host.answers[url] = c.answer;
    const auto got = fetch_cover(host.get(), (dir.path / "covers").string(), "BV1x", url, {});
    EXPECT_EQ(!host.asked.empty(), c.requested) << c.name;
    EXPECT_EQ(got.has_value(), c.kept) << c.name;
    if (got) {
      EXPECT_EQ(*got, file.string()) << c.name;
    }
    if (c.file_after) {
      EXPECT_TRUE(testing::read_text(file) == *c.file_after) << c.name;
    } else {
      EXPECT_FALSE(std::filesystem::exists(file)) << c.name;
    }
  }
}

TEST(CoverStoreTest, UnsafeIdsAndAddressesThatAreNotHttpsAreNeverUsed) {
  TempDir dir("unsafe");
  CoverHost host;
  for (const char* id : {"../x", "a/b", "a\\b", "C:", "", "a.b"})
    EXPECT_FALSE(fetch_cover(host.get(), dir.str(), id, "https://img.test/c.jpg", {})) << id;
  for (const char* address : {"\\\\host\\share\\c.jpg", "file:///c.jpg", "/etc/passwd", ""})
    EXPECT_FALSE(fetch_cover(host.get(), dir.str(), "BV1", address, {})) << address;
  EXPECT_TRUE(host.asked.empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));
  EXPECT_TRUE(decodes_as_image(testing::picture_bytes()));
  EXPECT_FALSE(decodes_as_image(testing::error_page(2000)));
  EXPECT_FALSE(decodes_as_image(""));
}

}  // namespace
}  // namespace quillet::home
