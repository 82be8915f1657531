#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/installed_files.h"
#include "core/kept_names.h"
#include "core/system_ops.h"
#include "core/tree_ops.h"
#include "core/update_journal.h"

namespace quillet::updater {

// How the new files in the work folder's "new" replace the installation,
// decided before anything moves: the entries to move aside (what the removal
// plan names, and whatever stands where a new entry goes), the entries to
// rename in, and the main executable, which is copied aside and replaced in
// one rename so that the folder always holds a program to start. Nothing of
// the user's data folders moves but a file a new file replaces. `left` gets
// the new entries that would take the place of one of the user's entries of
// another kind, which stay.
Journal plan_replacement(const fs::path& install, const RemovalPlan& removal,
                         const std::string& exe, NameRules rules, std::vector<std::string>* left);

// Carries the plan out, stopping at the first failure; then flushes every
// folder it changed.
Failures switch_over(const fs::path& install, const Journal& journal, SystemOps& ops);

// Puts every entry back as it was before `switch_over`, from any point of it
// (also after a crash, and again after a crash during the undoing): what this
// update renamed in goes, what it moved aside comes back; nothing else is
// touched. Goes on past a failure. The work folder stays.
Failures undo_replacement(const fs::path& install, const Journal& journal, SystemOps& ops);

// Removes the work folder: the journal first, so that a crash meanwhile leaves
// only a folder without a journal, which a next start removes.
Failures remove_work_folder(const fs::path& install, SystemOps& ops);

// Flushes every directory and file below `root` and `root` itself.
Failures flush_tree(const fs::path& root, SystemOps& ops);

}  // namespace quillet::updater
