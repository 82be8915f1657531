#include <gtest/gtest.h>

#include <sys/stat.h>

#include <mutex>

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

}  // namespace
}  // namespace quillet::home
