// A program started to outlive this one, in a folder named with Chinese
// characters.
#include <gtest/gtest.h>

#include "platform/detached_start.h"
#include "platform/system_paths.h"
#include "system_fixture.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

TEST(DetachedStartTest, RunsTheProgramInTheGivenFolder) {
  system_testing::ProfileFolder profile;
  const fs::path folder = profile.path / fs::u8path("更新器");
  fs::create_directories(folder);
  const fs::path marker = profile.path / fs::u8path("标记.txt");
  const std::string probe =
      (fs::u8path(executable_path()).parent_path() / QUILLET_PROBE_NAME).u8string();
  ASSERT_EQ(start_detached_process({probe, "mark", marker.u8string()}, folder.u8string()), "");
  ASSERT_TRUE(system_testing::wait_for_file(marker, 20));
  EXPECT_TRUE(fs::equivalent(fs::u8path(system_testing::read_file(marker)), folder));
}

TEST(DetachedStartTest, ReportsAProgramThatCannotBeStarted) {
  system_testing::ProfileFolder profile;
  const std::string missing = (profile.path / fs::u8path("没有这个程序")).u8string();
  EXPECT_NE(start_detached_process({missing}, profile.utf8()), "");
  EXPECT_EQ(start_detached_process({}, profile.utf8()), "没有可执行的程序");
}

}  // namespace
}  // namespace quillet
