#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "scripts/daily/sweep_record_path.h"

namespace quillet {

using WallTime = std::chrono::system_clock::time_point;

// The game's daily reset: a game day begins at this local hour.
inline constexpr int kGameDayStartHour = 5;

// The start of the game day that `now` lies in: 05:00:00 local time of the
// same day when `now` is at or past it, else of the day before.
WallTime game_day_start(WallTime now);

// The record of which ninjas' fragments were swept when: one SQLite file,
// one row per ninja. Each call opens its own connection and commits at once,
// so two programs sharing the file see each other's rows. Every failure
// (file, directory, database) is thrown as std::runtime_error.
class SweepRecord {
 public:
  // Creates the file's directory and the table when missing.
  explicit SweepRecord(std::string path);

  // True when the ninja's row holds a readable local ISO time (see
  // parse_local_iso) at or after the start
  // of the game day of `now`.
  bool is_swept(const std::string& ninja, WallTime now) const;
  // Writes (or rewrites) the ninja's row; gives the time written.
  std::string record(const std::string& ninja, const std::string& search_key, WallTime now) const;
  // The stored text of the ninja's row, if there is one.
  std::optional<std::string> swept_at(const std::string& ninja) const;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace quillet
