// Evidence folders (their contents and bounds) and the bug report: what it
// holds, and that no secret the test set is anywhere in it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

#include <zip.h>

#include "support/temp_dir.h"
#include "utils/local_time.h"
#include "watchdog/bug_report.h"
#include "watchdog/evidence_store.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(1000, 'p');

void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

TEST(EvidenceStore, AFolderHoldsTheReasonTheLinesAndThePictures) {
  testing::TempDir dir;
  EvidenceStore store(dir.path().string());
  const auto when = *parse_local_iso("2026-12-17T20:15:01");
  auto folder = store.write({"arena", "画面卡住", {kPng, kPng, "not a picture"}, {"a", "b"}}, when);
  ASSERT_TRUE(folder);
  EXPECT_EQ(fs::u8path(*folder).filename().u8string(), "20261217-201501-arena");
  EXPECT_TRUE(fs::exists(fs::u8path(*folder) / "capture-1.png"));
  EXPECT_TRUE(fs::exists(fs::u8path(*folder) / "capture-2.png"));
  EXPECT_FALSE(fs::exists(fs::u8path(*folder) / "capture-3.png"));
  std::ifstream log(fs::u8path(*folder) / "log.txt");
  std::string text((std::istreambuf_iterator<char>(log)), {});
  EXPECT_EQ(text, "a\nb\n");
  // The same second again: a folder of its own.
  auto again = store.write({"arena", "x", {}, {}}, when);
  EXPECT_EQ(fs::u8path(*again).filename().u8string(), "20261217-201501-arena-2");
}

TEST(EvidenceStore, TheOldestGoFirstByCountAndBySize) {
  struct Case {
    const char* name;
    EvidenceBounds bounds;
    size_t kept;
  };
  const Case cases[] = {
      {"by count", {3, 1u << 30}, 3},
      {"by size", {100, 3500}, 3},  // each folder a little over 1000 bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    EvidenceStore store(dir.path().string(), c.bounds);
    auto when = *parse_local_iso("2026-12-17T20:00:00");
    for (int i = 0; i < 6; ++i)
      store.write({"k" + std::to_string(i), "r", {kPng}, {}}, when + std::chrono::minutes(i));
    const auto folders = store.folders();
    ASSERT_EQ(folders.size(), c.kept);
    EXPECT_EQ(folders.front(), "20261217-200300-k3");
    EXPECT_EQ(folders.back(), "20261217-200500-k5");
  }
}

std::map<std::string, std::string> zip_entries(const std::string& path) {
  std::map<std::string, std::string> entries;
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!zip)
    return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(zip, i, 0, &stat);
    zip_file_t* file = zip_fopen_index(zip, i, 0);
    std::string bytes(stat.size, '\0');
    zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
    entries[stat.name] = bytes;
  }
  zip_close(zip);
  return entries;
}

TEST(BugReport, HoldsTheLogsTheRecentEvidenceAndNoSecret) {
  const std::string password = "135790";
  const std::string token = "tok-9f8e7d6c5b4a";
  testing::TempDir app;
  write(app.path() / "config.json", R"({"adb_path": "/opt/adb", "tow_password": ")" + password +
                                        R"(", "notify": {"push_token": ")" + token +
                                        R"(", "channel": "app"}})");
  write(app.path() / "crash.log", "crash with " + token + " inside\n");
  write(app.path() / "logs" / "errors" / "20261217-200000-arena" / "log.txt", "new\n");
  write(app.path() / "logs" / "errors" / "20261201-200000-arena" / "log.txt", "old\n");
  fs::last_write_time(app.path() / "logs" / "errors" / "20261201-200000-arena",
                      fs::file_time_type::clock::now() - std::chrono::hours(24 * 16));
  BugReportSources sources;
  sources.application_dir = app.path().string();
  sources.version = "v4.0.1";
  sources.device_properties = {{"ro.product.model", "QuilletSim"},
                               {"ro.build.version.release", "9"}};
  std::string error;
  const std::string zip = app.file("report.zip");
  ASSERT_TRUE(write_bug_report(zip, sources, error)) << error;

  const auto entries = zip_entries(zip);
  ASSERT_TRUE(entries.count("config.json"));
  EXPECT_NE(entries.at("config.json").find("/opt/adb"), std::string::npos);
  EXPECT_NE(entries.at("config.json").find("\"channel\": \"app\""), std::string::npos);
  EXPECT_EQ(entries.at("version.txt"), "Quillet v4.0.1\n");
  EXPECT_EQ(entries.at("device.txt"), "设备型号: QuilletSim\nAndroid 版本: 9\n");
  EXPECT_TRUE(entries.count("logs/errors/20261217-200000-arena/log.txt"));
  EXPECT_FALSE(entries.count("logs/errors/20261201-200000-arena/log.txt")) << "older than a week";
  EXPECT_EQ(entries.at("crash.log"), "crash with *** inside\n");
  for (const auto& [name, bytes] : entries) {
    EXPECT_EQ(bytes.find(password), std::string::npos) << name;
    EXPECT_EQ(bytes.find(token), std::string::npos) << name;
  }
  // And the archive's own bytes, whatever the compression.
  std::ifstream raw(zip, std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(raw)), {});
  EXPECT_EQ(all.find(token), std::string::npos);
}

TEST(BugReport, AnUnwritablePlaceIsAnErrorNotACrash) {
  BugReportSources sources;
  sources.application_dir = "/no/such/place";
  std::string error;
  EXPECT_FALSE(write_bug_report("/no/such/place/report.zip", sources, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace quillet
