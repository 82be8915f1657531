#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "core/system_ops.h"
#include "core/tree_ops.h"

namespace quillet::updater {

// What a start found of an update that ended without finishing.
enum class Recovery {
  none,       // no work folder: nothing was interrupted
  leftovers,  // a work folder without a journal: nothing had moved; removed
  finished,   // the new installation was whole: its leftovers removed
  undone,     // entries had moved: every one put back, the old installation whole
  failed,     // the journal could not be read or an entry not put back; left for the user
};

// Finishes or undoes an update of `install` that was interrupted (killed,
// power lost), as its journal says, and says which in the log. Safe to run
// again after a crash during it.
Recovery recover_interrupted_update(const std::filesystem::path& install, SystemOps& ops,
                                    const std::function<void(const std::string&)>& log);

}  // namespace quillet::updater
