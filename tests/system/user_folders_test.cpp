// The folders the program keeps its files in, under a profile folder named
// with Chinese characters: nothing may pass through the ANSI code page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "home/cache_folder.h"
#include "platform/environment.h"
#include "scripts/daily/sweep_record_path.h"
#include "system_fixture.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using system_testing::ProfileFolder;
using system_testing::ScopedEnvironment;

TEST(UserFoldersTest, TheEnvironmentArrivesAsUtf8) {
  ScopedEnvironment set("QUILLET_TEST_FOLDER", "C:\\Users\\张三\\AppData");
  EXPECT_EQ(environment_variable("QUILLET_TEST_FOLDER"), "C:\\Users\\张三\\AppData");
  EXPECT_EQ(environment_variable("QUILLET_TEST_NOT_SET_ANYWHERE"), std::nullopt);
}

TEST(UserFoldersTest, TheHomeCacheIsMadeUnderAChineseAppData) {
  ProfileFolder profile;
  const fs::path app_data = profile.path / "AppData" / "Roaming";
  ScopedEnvironment set("APPDATA", app_data.u8string());
  const std::string chosen = home::cache_dir_from_environment();
  EXPECT_EQ(fs::u8path(chosen), app_data / "QLT" / "cache" / "home");
  EXPECT_TRUE(fs::is_directory(fs::u8path(chosen)));
}

TEST(UserFoldersTest, AnUnusableCacheFolderFallsBackAndNeverThrows) {
  ProfileFolder profile;
  const fs::path blocked = profile.path / fs::u8path("文件");
  std::ofstream(blocked) << "a file where the folder belongs";
  const std::string temp = (profile.path / fs::u8path("临时")).u8string();
  // A name that is not UTF-8 at all (a code-page byte string) counts as unusable.
  const std::string code_page_name = profile.utf8() + "/\xD5\xC5\xC8\xFD";
  for (const std::string& app_data : {blocked.u8string(), code_page_name}) {
    SCOPED_TRACE(app_data);
    std::string chosen;
    EXPECT_NO_THROW(chosen = home::choose_cache_dir(app_data, "", temp));
    if (app_data == blocked.u8string()) {
      EXPECT_EQ(fs::u8path(chosen), fs::u8path(temp) / "QLT" / "cache" / "home");
    }
    EXPECT_FALSE(chosen.empty());
  }
}

TEST(UserFoldersTest, TheSweepRecordLivesUnderAChineseInstallation) {
  ProfileFolder profile;
  const fs::path installation = profile.path / fs::u8path("忍者工具");
  const std::string record = sweep_record_path_in(installation.u8string());
  EXPECT_EQ(fs::u8path(record), installation / "runs" / "ninja_fragments.sqlite3");
  EXPECT_EQ(make_record_folder(record), "");
  EXPECT_TRUE(fs::is_directory(installation / "runs"));

  std::ofstream(installation / fs::u8path("占位")) << "a file where the folder belongs";
  const std::string refused =
      make_record_folder(sweep_record_path_in((installation / fs::u8path("占位")).u8string()));
  EXPECT_EQ(refused.rfind("创建目录失败: ", 0), 0u) << refused;
  EXPECT_NE(refused.find("占位"), std::string::npos) << refused;
}

}  // namespace
}  // namespace quillet
