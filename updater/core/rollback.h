#pragma once

#include <filesystem>
#include <string>

#include "core/kept_names.h"
#include "core/system_ops.h"
#include "core/tree_ops.h"

namespace quillet::updater {

// Puts the backup back in place of the installation: removes every entry of
// `install_dir`, the user's data included, and copies the whole backup in.
// Unlike the update it does not stop at a failure: every entry that can be
// removed is removed and every file that can be restored is restored, so that
// one locked file costs only itself. Returns each failure.
Failures restore_backup(const std::filesystem::path& install_dir,
                        const std::filesystem::path& backup_dir, NameRules rules, SystemOps& ops);

}  // namespace quillet::updater
