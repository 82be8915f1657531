#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace quillet {

// Any failure of the database: its message is SQLite's own, after what was
// being done.
class SqliteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One connection to an SQLite file, open for its lifetime. Statements take
// their values only as bound parameters, never pasted into the text. Every
// statement commits at once (autocommit); a file locked by another program
// is waited for up to the busy time-out before the call fails.
class SqliteConnection {
 public:
  static constexpr int kBusyTimeoutMs = 5000;

  // Opens (creating when missing) the file; throws SqliteError.
  explicit SqliteConnection(const std::string& path);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  // Runs one statement with its text parameters bound in order (?1, ?2...).
  void execute(const std::string& sql, const std::vector<std::string>& parameters = {});
  // The first column of the first row, or nothing when there is no row or
  // the value is NULL.
  std::optional<std::string> query_text(const std::string& sql,
                                        const std::vector<std::string>& parameters = {});

 private:
  // A prepared statement with its parameters bound; finalised by the caller.
  sqlite3_stmt* prepare(const std::string& sql, const std::vector<std::string>& parameters);
  [[noreturn]] void fail(const std::string& doing) const;

  sqlite3* db_ = nullptr;
};

}  // namespace quillet
