#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/status.h"

namespace quillet::updater {

// Windows refuses to delete a file that another process holds open, so an
// update that started removing would stop half-way. Before anything is
// removed, every file the update will remove (each of `planned`, and what
// lies below those that are folders) is opened for exclusive use; the first
// one that cannot be is reported. POSIX systems let open files be removed,
// so there this always succeeds.
Status find_locked_file(const std::vector<std::filesystem::path>& planned);

}  // namespace quillet::updater
