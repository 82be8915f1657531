#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/status.h"
#include "core/system_ops.h"

namespace quillet::updater {

// The folder at the top of an installation where an update works: its
// journal, the new files before they move in ("new") and the old ones moved
// aside ("old"). Inside the installation, so that every move is a rename on
// one volume. Gone again when the update has ended either way.
extern const char* const kWorkFolderName;  // ".qlt-update"

fs::path work_folder(const fs::path& install);
fs::path journal_path(const fs::path& install);
fs::path old_folder(const fs::path& install);
fs::path new_folder(const fs::path& install);

// How far an update got. Written, flushed, before the first entry of the
// installation moves; rewritten once every new file is in place.
enum class JournalState {
  switching,  // entries move; undone at a next start
  committed,  // the new installation is whole; finished at a next start
};

// The record of one replacement, in relative "/"-separated UTF-8 paths.
struct Journal {
  JournalState state = JournalState::switching;
  std::string backup;                   // the backup copy in the update root, for the log
  std::string exe;                      // the main executable, swapped in one rename; may be empty
  std::vector<std::string> moves;       // old entries moved aside into "old", none below another
  std::vector<std::string> placements;  // entries of "new" renamed into the installation
};

// The journal's text; `parse_journal` reads it back (nothing when it is not one).
std::string journal_text(const Journal& journal);
std::optional<Journal> parse_journal(const std::string& text);

// Writes the journal through a temporary file renamed over it, each flushed:
// a reader sees the old journal or the new, never a part.
Status write_journal(const fs::path& install, const Journal& journal, SystemOps& ops);

// What a start finds in an installation.
struct FoundJournal {
  bool work_folder = false;        // an update's work folder is there
  std::optional<Journal> journal;  // its journal, when there is a readable one
  std::string error;               // a journal that is there but cannot be read
};
FoundJournal find_journal(const fs::path& install);

}  // namespace quillet::updater
