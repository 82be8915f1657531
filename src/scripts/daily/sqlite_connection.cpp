#include "scripts/daily/sqlite_connection.h"

#include <memory>

#include <sqlite3.h>

namespace quillet {

namespace {

struct Finalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

}  // namespace

SqliteConnection::SqliteConnection(const std::string& path) {
  const int code =
      sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (code != SQLITE_OK) {
    // A handle comes back even on failure (except out of memory); it carries the message.
    const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqliteError("打开数据库失败: " + path + ": " + message);
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

SqliteConnection::~SqliteConnection() {
  sqlite3_close(db_);
}

void SqliteConnection::fail(const std::string& doing) const {
  throw SqliteError(doing + ": " + sqlite3_errmsg(db_));
}

sqlite3_stmt* SqliteConnection::prepare(const std::string& sql,
                                        const std::vector<std::string>& parameters) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr) !=
      SQLITE_OK)
    fail("准备语句失败");
  Statement statement(raw);
  for (size_t i = 0; i < parameters.size(); ++i) {
    const std::string& value = parameters[i];
    if (sqlite3_bind_text(raw, static_cast<int>(i + 1), value.data(),
                          static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
      fail("绑定参数失败");
  }
  return statement.release();
}

void SqliteConnection::execute(const std::string& sql, const std::vector<std::string>& parameters) {
  Statement statement(prepare(sql, parameters));
  int code;
  while ((code = sqlite3_step(statement.get())) == SQLITE_ROW) {
  }
  if (code != SQLITE_DONE)
    fail("执行语句失败");
}

std::optional<std::string> SqliteConnection::query_text(
    const std::string& sql, const std::vector<std::string>& parameters) {
  Statement statement(prepare(sql, parameters));
  const int code = sqlite3_step(statement.get());
  if (code == SQLITE_DONE)
    return std::nullopt;
  if (code != SQLITE_ROW)
    fail("查询失败");
  const unsigned char* text = sqlite3_column_text(statement.get(), 0);
  if (!text)
    return std::nullopt;
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<size_t>(sqlite3_column_bytes(statement.get(), 0)));
}

}  // namespace quillet
