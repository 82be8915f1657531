#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "core/update_log.h"
#include "core/update_root.h"

namespace quillet::updater {
namespace {

EnvironmentLookup environment(std::map<std::string, std::string> values) {
  return [values](const std::string& name) -> std::optional<std::string> {
    auto found = values.find(name);
    if (found == values.end())
      return std::nullopt;
    return found->second;
  };
}

std::tm at(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(UpdateRoot, LocalAppDataFirstThenTheHomeFolder) {
  // The home folder is USERPROFILE on Windows, HOME elsewhere: both are given.
  EXPECT_EQ(update_root(environment(
                {{"LOCALAPPDATA", "/data"}, {"HOME", "/home/u"}, {"USERPROFILE", "/home/u"}})),
            std::filesystem::path("/data/QLT/updates"));
  EXPECT_EQ(update_root(environment({{"HOME", "/home/u"}, {"USERPROFILE", "/home/u"}})),
            std::filesystem::path("/home/u/.local/share/QLT/updates"));
  EXPECT_EQ(update_root(environment(
                {{"LOCALAPPDATA", ""}, {"HOME", "/home/u"}, {"USERPROFILE", "/home/u"}})),
            std::filesystem::path("/home/u/.local/share/QLT/updates"));
}

// The process's own environment, with a profile folder in Chinese characters:
// it must arrive whole, whatever the system's code page.
TEST(UpdateRoot, AChineseProfileFolderArrivesWhole) {
  const std::string folder = "C:\\Users\\张三\\AppData\\Local";
#ifdef _WIN32
  const std::wstring wide = std::filesystem::u8path(folder).wstring();
  ASSERT_EQ(_wputenv_s(L"LOCALAPPDATA", wide.c_str()), 0);
#else
  ASSERT_EQ(::setenv("LOCALAPPDATA", folder.c_str(), 1), 0);
#endif
  EXPECT_EQ(process_environment("LOCALAPPDATA"), folder);
  EXPECT_EQ(update_root(process_environment), std::filesystem::u8path(folder) / "QLT" / "updates");
  EXPECT_EQ(
      update_root(process_environment).u8string(),
      std::filesystem::u8path(folder).u8string() +
          (std::filesystem::path::preferred_separator == '\\' ? "\\QLT\\updates" : "/QLT/updates"));
}

struct BackupCase {
  std::string version;
  std::string name;
};

class BackupName : public ::testing::TestWithParam<BackupCase> {};

TEST_P(BackupName, IsTheVersionAndTheStartTime) {
  EXPECT_EQ(backup_name(GetParam().version, at(2026, 12, 14, 15, 30, 5)), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, BackupName,
    ::testing::Values(BackupCase{"4.0-beta.261024", "4.0-beta.261024_20261214_153005"},
                      BackupCase{"", "update_20261214_153005"},
                      BackupCase{"4.0 beta/2", "4.0_beta_2_20261214_153005"},
                      BackupCase{"../../outside", ".._.._outside_20261214_153005"},
                      BackupCase{"C:\\x", "C_x_20261214_153005"}));

TEST(UpdateLog, StampsEachLineWithTheLocalTime) {
  EXPECT_EQ(log_line(at(2026, 1, 2, 3, 4, 5), "backup to /b"), "2026-01-02 03:04:05 backup to /b");
}

}  // namespace
}  // namespace quillet::updater
