#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/kept_names.h"
#include "core/status.h"

namespace quillet::updater {

// Windows refuses to delete a file that another process holds open, so an
// update that started removing would stop half-way. Before anything is
// removed, every file below `install_dir` outside the `preserve` names is
// opened for exclusive use; the first one that cannot be is reported. POSIX
// systems let open files be removed, so there this always succeeds.
Status find_locked_file(const std::filesystem::path& install_dir,
                        const std::vector<std::string>& preserve, NameRules rules);

}  // namespace quillet::updater
