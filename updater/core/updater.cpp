#include "core/updater.h"

#include <exception>

#include "core/find_exe.h"
#include "core/install_check.h"
#include "core/installed_files.h"
#include "core/lock_probe.h"
#include "core/package_file.h"
#include "core/rollback.h"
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
    code = update();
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

int Updater::update() {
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
  if (!failures.empty())
    return fail(failures.front());
  backup_complete_ = true;

  failures = carry_out(plan, ops_);
  for (const std::string& left : plan.left)
    log("left in place: " + left);
  if (failures.empty())
    failures = copy_contents(source, install_, true, context_.rules, ops_, OnError::stop);
  if (failures.empty()) {
    Status listed =
        write_installed_files(install_, files_below(source, true, context_.rules), ops_);
    if (!listed.ok())
      failures.push_back(listed.error);
  }
  if (!failures.empty())
    return roll_back(failures.front());
  std::optional<fs::path> exe = find_exe(install_, arguments_.exe, context_.rules);
  if (!exe)
    return roll_back(kNoExecutableError);
  log("update complete, restarting");
  status = ops_.start_program(*exe, install_);
  if (!status.ok())
    return roll_back(status.error);
  started_ = true;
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
  Failures failures = restore_backup(install_, backup_, context_.rules, ops_);
  for (const std::string& failure : failures)
    log("restore failed: " + failure);
  if (!failures.empty())
    return 1;  // a half-restored installation is not started
  std::optional<fs::path> exe = find_exe(install_, arguments_.exe, context_.rules);
  if (exe) {
    Status started = ops_.start_program(*exe, install_);
    if (!started.ok())
      log("restore failed: " + started.error);
  }
  return 1;
}

}  // namespace quillet::updater
