#include "core/recovery.h"

#include "core/replacement.h"
#include "core/update_journal.h"

namespace quillet::updater {

namespace {

Recovery failed(const Failures& failures, const std::function<void(const std::string&)>& log) {
  for (const std::string& failure : failures)
    log("recovery failed: " + failure);
  return Recovery::failed;
}

}  // namespace

Recovery recover_interrupted_update(const std::filesystem::path& install, SystemOps& ops,
                                    const std::function<void(const std::string&)>& log) {
  const FoundJournal found = find_journal(install);
  if (!found.work_folder)
    return Recovery::none;
  if (!found.error.empty()) {
    log("interrupted update left as it is: " + found.error);
    return Recovery::failed;
  }
  if (!found.journal) {
    Failures failures = remove_work_folder(install, ops);
    if (!failures.empty())
      return failed(failures, log);
    log("leftovers of an unfinished update removed: " + work_folder(install).u8string());
    return Recovery::leftovers;
  }
  const Journal& journal = *found.journal;
  log("interrupted update found: " + journal_path(install).u8string());
  if (journal.state == JournalState::committed) {
    Failures failures = remove_work_folder(install, ops);
    if (!failures.empty())
      return failed(failures, log);
    log("interrupted update finished: the new version stays");
    return Recovery::finished;
  }
  Failures failures = undo_replacement(install, journal, ops);
  if (failures.empty())
    failures = remove_work_folder(install, ops);
  if (!failures.empty()) {
    log("the backup of the old version is in " + journal.backup);
    return failed(failures, log);
  }
  log("interrupted update undone: the old version is back (backup in " + journal.backup + ")");
  return Recovery::undone;
}

}  // namespace quillet::updater
