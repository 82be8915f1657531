#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/kept_names.h"
#include "core/system_ops.h"

namespace quillet::updater {

// What a tree operation does at a failure: the update stops at the first one
// (and rolls back); the rollback goes on and restores everything it can.
enum class OnError { stop, keep_going };

// The failures of a tree operation, in the order met; empty on success.
using Failures = std::vector<std::string>;

// The entries of `directory` sorted by name, so that the order of the
// operations does not depend on the file system.
std::vector<fs::directory_entry> sorted_entries(const fs::path& directory, std::string* error);

// Copies the contents of `source` into `target`, merging with what is there:
// files of the same path are overwritten, others are kept. Links are copied as
// links. With `skip_config` a "config.json" directly in `source` is left out.
// `target` must exist.
Failures copy_contents(const fs::path& source, const fs::path& target, bool skip_config,
                       NameRules rules, SystemOps& ops, OnError on_error);

// Where a package's files begin in the directory it was unpacked into: inside
// the one top-level folder when that is all there is, else the directory itself.
fs::path source_root(const fs::path& staging);

}  // namespace quillet::updater
