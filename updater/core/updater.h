#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "core/arguments.h"
#include "core/kept_names.h"
#include "core/process_wait.h"
#include "core/system_ops.h"
#include "core/update_journal.h"

namespace quillet::updater {

// The error texts of the main sequence.
extern const char* const kWaitTimeoutError;     // "等待主程序退出超时"
extern const char* const kPackageMissingError;  // "更新包不存在"
extern const char* const kNoExecutableError;    // "更新包中缺少主程序"
extern const char* const kPackageDigestError;   // "完整安装包 SHA256 校验失败"
extern const char* const kRecoveryFailedError;  // "上次中断的更新无法恢复"

// What the updater runs against; the real machine in the program, stand-ins
// in the tests.
struct UpdaterContext {
  std::filesystem::path update_root;  // backups and "updater.log"
  std::filesystem::path home;         // the user's home directory, never an installation
  std::function<std::tm()> local_time;
  std::function<bool(std::int64_t pid, int timeout_ms)> wait_for_pid;
  int wait_timeout_ms = kDefaultWaitMilliseconds;
  NameRules rules;
  SystemOps* ops = nullptr;
};

// One run of the updater: waits for the main program, unpacks the package,
// backs the installation up, replaces it keeping the user's data, starts the
// new executable and deletes the package. Returns the exit status: 0 after a
// successful update, 1 after any failure. A failure before the backup is
// complete leaves the installation unchanged; a later one puts the old
// installation back and starts the old executable.
//
// The replacement survives being killed at any point: the new files are
// copied into the installation's work folder first, a journal is written and
// flushed, and only then do entries move, by renames, the old ones aside
// rather than away. Every run (and "--recover" alone) first finishes or undoes
// an update it finds interrupted in the installation.
class Updater {
 public:
  explicit Updater(UpdaterContext context);
  int run(const Arguments& arguments);

 private:
  int update();
  int recover_only();
  // Finishes or undoes an interrupted update found in the installation, once
  // the main program has ended. False when one is there and stays.
  bool recover_first(std::string* error);
  int fail(const std::string& error);
  int roll_back(const std::string& error);
  int after_exception(const std::string& error);
  void log(const std::string& message);

  UpdaterContext context_;
  SystemOps& ops_;
  Arguments arguments_;
  std::filesystem::path install_;
  std::filesystem::path package_;
  std::filesystem::path backup_;
  std::filesystem::path staging_;
  Journal journal_;
  bool journal_written_ = false;  // entries may have moved: undone through the journal
  bool backup_complete_ = false;
  bool rolling_back_ = false;  // an error now is the rollback's own
  bool started_ = false;       // the new program runs: the update is done
};

}  // namespace quillet::updater
