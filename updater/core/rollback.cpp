#include "core/rollback.h"

namespace quillet::updater {

Failures restore_backup(const std::filesystem::path& install_dir,
                        const std::filesystem::path& backup_dir, NameRules rules, SystemOps& ops) {
  Failures failures = remove_children(install_dir, {}, rules, ops, OnError::keep_going);
  Failures copy = copy_contents(backup_dir, install_dir, false, rules, ops, OnError::keep_going);
  failures.insert(failures.end(), copy.begin(), copy.end());
  return failures;
}

}  // namespace quillet::updater
