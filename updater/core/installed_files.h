#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/kept_names.h"
#include "core/status.h"
#include "core/system_ops.h"

namespace quillet::updater {

// The list of what the install or the last update put into an installation:
// "installed-files.txt" at its top, one relative path a line, "/"-separated,
// UTF-8. An update removes only what it lists, so the user's own files in
// the folder (an adb.exe, a crash.log, a folder of their own) stay.
extern const char* const kInstalledFilesName;

// The listed paths, folded as `rules` compare names; nothing when the
// installation has no list (an older one) or it cannot be read.
std::optional<std::set<std::string>> read_installed_files(const fs::path& install, NameRules rules);

// The files below `root` (links included) as the list writes them, sorted;
// with `skip_config` a "config.json" directly in `root` is left out, as the
// copy leaves it out.
std::vector<std::string> files_below(const fs::path& root, bool skip_config, NameRules rules);

// Writes the list of `files` into `install`.
Status write_installed_files(const fs::path& install, const std::vector<std::string>& files,
                             SystemOps& ops);

// Top-level names an update never removes beside the user's data folders:
// logs ("*.log") and the copies of a damaged settings file ("config.json.bad-*").
bool always_kept(const std::string& name);

// What an update takes away from an installation (it moves it aside, see
// replacement.h), and what it leaves.
struct RemovalPlan {
  std::vector<fs::path> remove;   // files, links and whole folders
  std::vector<fs::path> emptied;  // folders that nothing is left in, taken whole
  std::vector<std::string> left;  // relative paths of what stays, for the log
};

// With a list: every listed file outside the data folders, and the folders
// that only listed files filled; everything else is left. Without one: every
// top-level entry but the data folders and the always-kept names.
RemovalPlan plan_removal(const fs::path& install,
                         const std::optional<std::set<std::string>>& listed, NameRules rules);

}  // namespace quillet::updater
