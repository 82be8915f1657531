#include "core/updater.h"

#include <exception>

#include "core/find_exe.h"
#include "core/install_check.h"
#include "core/installed_files.h"
#include "core/lock_probe.h"
#include "core/package_file.h"
#include "core/recovery.h"
#include "core/replacement.h"
#include "core/safe_extract.h"
#include "core/tree_ops.h"
#include "core/update_log.h"
#include "core/update_root.h"

namespace quillet::updater {

namespace fs = std::filesystem;

const char* const kWaitTimeoutError = "等待主程序退出超时";
const char* const kPackageMissingError = "更新包不存在";
const char* const kNoExecutableError = "更新包中缺少主程序";
const char* const kPackageDigestError = "完整安装包 SHA256 校验失败";
const char* const kRecoveryFailedError = "上次中断的更新无法恢复";

namespace {

fs::path absolute_resolved(const std::string& text) {
  std::error_code error;
  fs::path path = fs::absolute(fs::u8path(text), error);
  if (error)
    return fs::u8path(text);
  fs::path canonical = fs::weakly_canonical(path, error);
  return error ? path.lexically_normal() : canonical;
}

// The backup directory for this run. Two runs in the same second for the same
// version would otherwise merge two different installations into one backup.
fs::path fresh_backup_dir(const fs::path& backups, const std::string& name) {
  std::error_code error;
  fs::path candidate = backups / fs::u8path(name);
  for (int n = 2; fs::exists(fs::symlink_status(candidate, error)); ++n)
    candidate = backups / fs::u8path(name + "_" + std::to_string(n));
  return candidate;
}

}  // namespace

Updater::Updater(UpdaterContext context) : context_(std::move(context)), ops_(*context_.ops) {}

void Updater::log(const std::string& message) {
  append_log(context_.update_root, context_.local_time(), message);
}

int Updater::run(const Arguments& arguments) {
  arguments_ = arguments;
  install_ = absolute_resolved(arguments.install_dir);
  package_ = absolute_resolved(arguments.package);
  backup_ = fresh_backup_dir(context_.update_root / "backup",
                             backup_name(arguments.version, context_.local_time()));
  int code;
  try {
    log("updater start version=" + arguments.version + " install=" + install_.u8string());
    code = arguments.recover ? recover_only() : update();
  } catch (const std::exception& error) {
    try {
      code = after_exception(error.what());
    } catch (const std::exception& again) {  // thrown by the rollback itself
      log(std::string("restore failed: ") + again.what());
      code = 1;
    }
  }
  try {
    if (!staging_.empty())
      ops_.remove_all(staging_);  // whatever the outcome; a failure changes nothing
  } catch (const std::exception&) {
  }
  return code;
}

int Updater::after_exception(const std::string& error) {
  if (started_)
    return 0;  // the new program runs; only the tidying up failed
  if (rolling_back_) {
    log("restore failed: " + error);
    return 1;
  }
  return backup_complete_ ? roll_back(error) : fail(error);
}

bool Updater::recover_first(std::string* error) {
  std::error_code code;
  if (!fs::exists(fs::symlink_status(work_folder(install_), code)))
    return true;
  // The main program may be what found the interrupted update: it ends first.
  if (!context_.wait_for_pid(arguments_.pid, context_.wait_timeout_ms)) {
    *error = kWaitTimeoutError;
    return false;
  }
  const Recovery recovery = recover_interrupted_update(
      install_, ops_, [this](const std::string& message) { log(message); });
  if (recovery == Recovery::failed) {
    *error = kRecoveryFailedError;
    return false;
  }
  return true;
}

int Updater::recover_only() {
  std::string error;
  if (!recover_first(&error))
    return fail(error);
  std::optional<fs::path> exe = find_exe(install_, arguments_.exe, context_.rules);
  if (!exe)
    return fail(kNoExecutableError);
  Status started = ops_.start_program(*exe, install_);
  return started.ok() ? 0 : fail(started.error);
}

int Updater::update() {
  std::string recovery_error;
  if (!recover_first(&recovery_error))
    return fail(recovery_error);
  Status checked = check_install_dir(
      {install_, arguments_.exe, package_, context_.update_root, context_.home}, context_.rules);
  if (!checked.ok())
    return fail(checked.error);
  if (!context_.wait_for_pid(arguments_.pid, context_.wait_timeout_ms))
    return fail(kWaitTimeoutError);
  std::error_code error;
  if (!fs::is_regular_file(package_, error))
    return fail(kPackageMissingError);

  // Checked and unpacked through one handle: a package changed since the
  // download is refused before anything is touched.
  std::string open_error;
  std::unique_ptr<PackageFile> held = PackageFile::open(package_, &open_error);
  if (!held)
    return fail(open_error);
  if (!arguments_.sha256.empty() && held->sha256() != arguments_.sha256)
    return fail(kPackageDigestError);
  Status status = ops_.make_temp_directory("qlt-update-", &staging_);
  if (status.ok())
    status = safe_extract(*held, staging_, ops_);
  held.reset();
  // Only what the install put there goes; the user's own files stay.
  const RemovalPlan plan =
      plan_removal(install_, read_installed_files(install_, context_.rules), context_.rules);
  if (status.ok())
    status = find_locked_file(plan.remove);
  if (!status.ok())
    return fail(status.error);
  const fs::path source = source_root(staging_);

  log("backup to " + backup_.u8string());
  status = ops_.create_directories(backup_);
  if (!status.ok())
    return fail(status.error);
  Failures failures = copy_contents(install_, backup_, false, context_.rules, ops_, OnError::stop);
  if (failures.empty())
    failures = flush_tree(backup_, ops_);
  if (!failures.empty())
    return fail(failures.front());
  backup_complete_ = true;

  // The new files in the work folder, on the installation's own volume,
  // with their list; all on disk before anything moves.
  const fs::path incoming = new_folder(install_);
  status = ops_.create_directories(incoming);
  if (!status.ok())
    return roll_back(status.error);
  failures = copy_contents(source, incoming, true, context_.rules, ops_, OnError::stop);
  if (failures.empty()) {
    Status listed =
        write_installed_files(incoming, files_below(incoming, false, context_.rules), ops_);
    if (!listed.ok())
      failures.push_back(listed.error);
  }
  if (failures.empty())
    failures = flush_tree(work_folder(install_), ops_);
  if (failures.empty()) {
    status = ops_.flush(install_);
    if (!status.ok())
      failures.push_back(status.error);
  }
  if (!failures.empty())
    return roll_back(failures.front());
  // The program to start is the package's: never a file of the user's (an
  // adb.exe) that happens to be the only other ".exe" in the folder.
  const std::optional<fs::path> new_exe = find_exe(incoming, arguments_.exe, context_.rules);
  if (!new_exe)
    return roll_back(kNoExecutableError);

  std::vector<std::string> left;
  journal_ = plan_replacement(install_, plan, arguments_.exe, context_.rules, &left);
  journal_.backup = backup_.u8string();
  for (const std::string& path : plan.left)
    log("left in place: " + path);
  for (const std::string& path : left)
    log("left in place: " + path);
  journal_written_ = true;  // from the first byte on: a half-written one is only undone
  status = write_journal(install_, journal_, ops_);
  if (!status.ok())
    return roll_back(status.error);
  failures = switch_over(install_, journal_, ops_);
  if (!failures.empty())
    return roll_back(failures.front());
  const fs::path exe = install_ / new_exe->filename();
  if (!fs::is_regular_file(exe, error))
    return roll_back(kNoExecutableError);
  journal_.state = JournalState::committed;
  status = write_journal(install_, journal_, ops_);
  if (!status.ok())
    return roll_back(status.error);
  log("update complete, restarting");
  status = ops_.start_program(exe, install_);
  if (!status.ok())
    return roll_back(status.error);
  started_ = true;
  // What is left of the old version goes; a next start finishes this should
  // it fail now, the new installation being whole.
  for (const std::string& failure : remove_work_folder(install_, ops_))
    log("left for the next start: " + failure);
  ops_.remove_all(package_);  // a package that stays behind does not undo the update
  return 0;
}

int Updater::fail(const std::string& error) {
  log("update failed: " + error);
  return 1;
}

int Updater::roll_back(const std::string& error) {
  log("update failed: " + error);
  log("restoring backup");
  rolling_back_ = true;
  Failures failures;
  if (journal_written_) {
    if (journal_.state == JournalState::committed) {
      // Killed while undoing, a committed update would be "finished" from a
      // half-undone folder: the journal says "switching" again first.
      journal_.state = JournalState::switching;
      Status rewritten;
      try {
        rewritten = write_journal(install_, journal_, ops_);
      } catch (const std::exception& thrown) {  // the undoing goes on all the same
        rewritten = Status::failure(thrown.what());
      }
      if (!rewritten.ok())
        failures.push_back(rewritten.error);
    }
    Failures undone = undo_replacement(install_, journal_, ops_);
    failures.insert(failures.end(), undone.begin(), undone.end());
  }
  std::error_code code;
  if (failures.empty() && fs::exists(fs::symlink_status(work_folder(install_), code)))
    failures = remove_work_folder(install_, ops_);
  for (const std::string& failure : failures)
    log("restore failed: " + failure);
  if (!failures.empty()) {
    log("the backup of the old version is in " + backup_.u8string());
    return 1;  // a half-restored installation is not started; a next start goes on
  }
  std::optional<fs::path> exe = find_exe(install_, arguments_.exe, context_.rules);
  if (exe) {
    Status started = ops_.start_program(*exe, install_);
    if (!started.ok())
      log("restore failed: " + started.error);
  }
  return 1;
}

}  // namespace quillet::updater
