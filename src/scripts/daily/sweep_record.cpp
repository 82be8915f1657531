#include "scripts/daily/sweep_record.h"

#include "scripts/daily/sqlite_connection.h"
#include "utils/local_time.h"

namespace quillet {

namespace {

const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS ninja_fragment_sweeps ("
    "ninja_name TEXT PRIMARY KEY, search_key TEXT NOT NULL, swept_at TEXT NOT NULL)";

}  // namespace

WallTime game_day_start(WallTime now) {
  return latest_local_hour(now, kGameDayStartHour);
}

SweepRecord::SweepRecord(std::string path) : path_(std::move(path)) {
  if (const std::string failure = make_record_folder(path_); !failure.empty())
    throw SqliteError(failure);
  SqliteConnection(path_).execute(kCreateTable);
}

bool SweepRecord::is_swept(const std::string& ninja, WallTime now) const {
  const auto stored = swept_at(ninja);
  if (!stored)
    return false;
  const auto when = parse_local_iso(*stored);
  return when && *when >= game_day_start(now);
}

std::optional<std::string> SweepRecord::swept_at(const std::string& ninja) const {
  return SqliteConnection(path_).query_text(
      "SELECT swept_at FROM ninja_fragment_sweeps WHERE ninja_name = ?1", {ninja});
}

std::string SweepRecord::record(const std::string& ninja, const std::string& search_key,
                                WallTime now) const {
  const std::string when = format_local_iso(now);
  SqliteConnection(path_).execute(
      "INSERT INTO ninja_fragment_sweeps (ninja_name, search_key, swept_at) VALUES (?1, ?2, ?3) "
      "ON CONFLICT(ninja_name) DO UPDATE SET search_key = excluded.search_key, "
      "swept_at = excluded.swept_at",
      {ninja, search_key, when});
  return when;
}

}  // namespace quillet
