// The fragment sweep's record: the game day's 05:00 boundary in local time,
// the local ISO times it stores and reads, and the SQLite table itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scripts/daily/sqlite_connection.h"
#include "scripts/daily/sweep_record.h"
#include "support/temp_dir.h"
#include "utils/local_time.h"
#include "utils/resource_path.h"

namespace quillet {
namespace {

WallTime at(const std::string& text) {
  auto when = parse_local_iso(text);
  EXPECT_TRUE(when) << text;
  return when.value_or(WallTime{});
}

TEST(SweepRecordTest, GameDayStartsAtFiveInTheMorning) {
  struct Case {
    const char* now;
    const char* start;
  };
  const Case cases[] = {
      {"2026-12-15T04:59:59", "2026-12-14T05:00:00"},
      {"2026-12-15T05:00:00", "2026-12-15T05:00:00"},
      {"2026-12-15T23:59:59", "2026-12-15T05:00:00"},
      {"2026-12-15T00:00:00", "2026-12-14T05:00:00"},
      {"2027-01-01T03:00:00", "2026-12-31T05:00:00"},  // across a year
      {"2028-03-01T01:00:00", "2028-02-29T05:00:00"},  // across a leap day
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_local_iso(game_day_start(at(c.now))), c.start) << c.now;
}

TEST(SweepRecordTest, ReadsLocalIsoTimesAndRefusesTheRest) {
  struct Case {
    const char* text;
    const char* read_as;  // nullptr: unreadable
  };
  const Case cases[] = {
      {"2026-12-14T13:05:09", "2026-12-14T13:05:09"},
      {"2026-12-14 13:05:09", "2026-12-14T13:05:09"},
      {"2026-12-14T13:05", "2026-12-14T13:05:00"},
      {"2026-12-14T13:05:09.123456", "2026-12-14T13:05:09"},
      {"2026-12-14", "2026-12-14T00:00:00"},
      {"2026-02-29T10:00:00", nullptr},
      {"2026-13-01T10:00:00", nullptr},
      {"2026-12-14T24:00:00", nullptr},
      {"2026-12-14T13:05:09+08:00", nullptr},
      {"2026-12-14T13", nullptr},
      {"9999-01-01T00:00:00", nullptr},
      {"0001-01-01", nullptr},
      {"yesterday", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    auto when = parse_local_iso(c.text);
    if (!c.read_as) {
      EXPECT_FALSE(when) << c.text;
      continue;
    }
    ASSERT_TRUE(when) << c.text;
    EXPECT_EQ(format_local_iso(*when), c.read_as);
  }
}

TEST(SweepRecordTest, UpsertsOneRowPerNinjaAndCountsOnlyTheCurrentGameDay) {
  testing::TempDir dir;
  const std::string path = dir.file("runs/ninja_fragments.sqlite3");
  SweepRecord record(path);
  EXPECT_TRUE(std::filesystem::exists(path));
  // Quotes in a name are data, never statement text.
  const std::string name = "宁次[疾风传]'); DROP TABLE ninja_fragment_sweeps; --";
  EXPECT_FALSE(record.is_swept(name, at("2026-12-14T23:00:00")));
  EXPECT_EQ(record.record(name, "ncjfz", at("2026-12-14T23:00:00")), "2026-12-14T23:00:00");
  EXPECT_TRUE(record.is_swept(name, at("2026-12-15T04:59:59")));
  EXPECT_FALSE(record.is_swept(name, at("2026-12-15T05:00:00")));
  EXPECT_EQ(record.record(name, "ncjfz2", at("2026-12-15T05:00:00")), "2026-12-15T05:00:00");
  EXPECT_TRUE(record.is_swept(name, at("2026-12-15T05:00:00")));

  SqliteConnection connection(path);
  EXPECT_EQ(connection.query_text("SELECT COUNT(*) FROM ninja_fragment_sweeps"), "1");
  EXPECT_EQ(
      connection.query_text("SELECT search_key || '|' || swept_at FROM ninja_fragment_sweeps WHERE "
                            "ninja_name = ?1",
                            {name}),
      "ncjfz2|2026-12-15T05:00:00");
  // The table as other tools see it: the name is the key, the others required.
  EXPECT_THROW(
      connection.execute("INSERT INTO ninja_fragment_sweeps VALUES (?1, NULL, 'x')", {"香燐"}),
      SqliteError);
  EXPECT_THROW(
      connection.execute("INSERT INTO ninja_fragment_sweeps VALUES (?1, 'a', 'b')", {name}),
      SqliteError);
}

TEST(SweepRecordTest, AnUnreadableTimeCountsAsNotSwept) {
  testing::TempDir dir;
  SweepRecord record(dir.file("record.sqlite3"));
  SqliteConnection(record.path())
      .execute("INSERT INTO ninja_fragment_sweeps VALUES (?1, ?2, ?3)",
               {"香燐", "xl", "not a time"});
  EXPECT_FALSE(record.is_swept("香燐", at("2026-12-14T23:00:00")));
  record.record("香燐", "xl", at("2026-12-14T23:00:00"));
  EXPECT_TRUE(record.is_swept("香燐", at("2026-12-14T23:30:00")));
}

TEST(SweepRecordTest, FailuresAreThrownWithTheirCause) {
  testing::TempDir dir;
  std::ofstream(dir.file("runs")) << "a file where the folder belongs";
  try {
    SweepRecord record(dir.file("runs/ninja_fragments.sqlite3"));
    FAIL() << "a record under a file was opened";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("runs"), std::string::npos) << error.what();
  }
  std::ofstream(dir.file("garbage.sqlite3")) << std::string(4096, 'x');
  EXPECT_THROW(SweepRecord(dir.file("garbage.sqlite3")), std::runtime_error);
}

TEST(SweepRecordTest, DefaultPathIsUnderTheInstallationWhateverTheWorkingDirectory) {
  testing::TempDir dir;
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const std::string path = default_sweep_record_path();
  std::filesystem::current_path(before);
  EXPECT_EQ(std::filesystem::path(path),
            std::filesystem::path(application_dir()) / "runs" / "ninja_fragments.sqlite3");
  EXPECT_TRUE(std::filesystem::path(path).is_absolute());
}

}  // namespace
}  // namespace quillet
