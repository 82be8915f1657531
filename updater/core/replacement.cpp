#include "core/replacement.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <set>

namespace quillet::updater {

namespace {

bool below_or_at(const std::string& path, const std::string& top) {
  return path == top || (path.size() > top.size() && path.compare(0, top.size(), top) == 0 &&
                         path[top.size()] == '/');
}

// Moves with none below another: a folder that moves takes its contents along.
std::vector<std::string> outermost(std::set<std::string> paths) {
  std::vector<std::string> kept;
  for (const std::string& path : paths)  // sorted: a folder comes before what is in it
    if (kept.empty() || !below_or_at(path, kept.back()))
      kept.push_back(path);
  return kept;
}

fs::file_status entry_status(const fs::path& path) {
  std::error_code ignored;
  return fs::symlink_status(path, ignored);
}

bool present(const fs::path& path) {
  return fs::exists(entry_status(path));
}

// A step that reports what it threw as a failure: one entry costs only itself.
Status attempt(const std::function<Status()>& step) {
  try {
    return step();
  } catch (const std::exception& thrown) {
    return Status::failure(thrown.what());
  }
}

struct Planner {
  const fs::path& install;
  const fs::path new_root;
  NameRules rules;
  std::set<std::string> moves;
  std::vector<std::string> placements;
  std::string skip_top;  // a top-level name left out of the merge
  std::vector<std::string>* left;

  bool moved(const std::string& relative) const {
    for (const std::string& move : moves)
      if (below_or_at(relative, move))
        return true;
    return false;
  }

  // In or at the user's data folders ("logs", "runs", ...).
  bool in_data_folder(const std::string& relative) const {
    return name_in(relative.substr(0, relative.find('/')), preserve_names(), rules);
  }

  void merge(const fs::path& folder, const std::string& prefix) {
    std::string error;
    for (const fs::directory_entry& entry : sorted_entries(folder, &error)) {
      const std::string name = entry.path().filename().u8string();
      if (prefix.empty() && (same_name(name, kWorkFolderName, rules) || name == skip_top))
        continue;
      const std::string relative = prefix + name;
      const fs::path target = install / fs::u8path(relative);
      const fs::file_status incoming = entry_status(entry.path());
      const fs::file_status existing = entry_status(target);
      if (!fs::exists(existing) || moved(relative)) {
        placements.push_back(relative);
        continue;
      }
      if (fs::is_directory(incoming) && fs::is_directory(existing)) {
        merge(entry.path(), relative + "/");
        continue;
      }
      // In the user's data folders a new file replaces only a file.
      if (in_data_folder(relative) &&
          !(fs::is_regular_file(incoming) && fs::is_regular_file(existing))) {
        left->push_back(relative);
        continue;
      }
      moves.insert(relative);
      placements.push_back(relative);
    }
  }
};

std::string relative_of(const fs::path& path, const fs::path& root) {
  return path.lexically_relative(root).generic_u8string();
}

}  // namespace

Journal plan_replacement(const fs::path& install, const RemovalPlan& removal,
                         const std::string& exe, NameRules rules, std::vector<std::string>* left) {
  Planner planner{install, new_folder(install), rules, {}, {}, {}, left};
  for (const fs::path& path : removal.remove)
    planner.moves.insert(relative_of(path, install));
  // A folder the removal empties moves whole, and comes back whole.
  for (const fs::path& path : removal.emptied)
    planner.moves.insert(relative_of(path, install));
  Journal journal;
  if (!exe.empty() && fs::is_regular_file(entry_status(install / fs::u8path(exe))) &&
      fs::is_regular_file(entry_status(planner.new_root / fs::u8path(exe)))) {
    journal.exe = exe;
    planner.moves.erase(exe);
    planner.skip_top = exe;  // swapped, not merged
  }
  planner.merge(planner.new_root, "");
  journal.moves = outermost(planner.moves);
  journal.placements = planner.placements;
  return journal;
}

Failures switch_over(const fs::path& install, const Journal& journal, SystemOps& ops) {
  const fs::path old_root = old_folder(install);
  const fs::path new_root = new_folder(install);
  std::set<fs::path> changed = {install, old_root};
  if (Status made = ops.create_directories(old_root); !made.ok())
    return {made.error};
  for (const std::string& move : journal.moves) {
    const fs::path to = old_root / fs::u8path(move);
    Status status = ops.create_directories(to.parent_path());
    if (status.ok())
      status = ops.rename(install / fs::u8path(move), to);
    if (!status.ok())
      return {status.error};
    changed.insert((install / fs::u8path(move)).parent_path());
    changed.insert(to.parent_path());
  }
  for (const std::string& placement : journal.placements) {
    Status status = ops.rename(new_root / fs::u8path(placement), install / fs::u8path(placement));
    if (!status.ok())
      return {status.error};
    changed.insert((install / fs::u8path(placement)).parent_path());
  }
  if (!journal.exe.empty()) {
    const fs::path aside = old_root / fs::u8path(journal.exe);
    Status status = ops.copy_file(install / fs::u8path(journal.exe), aside);
    if (status.ok())
      status = ops.flush(aside);
    if (status.ok())
      status = ops.rename(new_root / fs::u8path(journal.exe), install / fs::u8path(journal.exe));
    if (!status.ok())
      return {status.error};
  }
  for (const fs::path& folder : changed) {
    Status status = ops.flush(folder);
    if (!status.ok())
      return {status.error};
  }
  return {};
}

Failures undo_replacement(const fs::path& install, const Journal& journal, SystemOps& ops) {
  const fs::path old_root = old_folder(install);
  const fs::path new_root = new_folder(install);
  const std::set<std::string> moves(journal.moves.begin(), journal.moves.end());
  Failures failures;
  std::set<fs::path> changed = {install};
  const auto step = [&](const std::function<Status()>& action, const fs::path& where) {
    Status status = attempt(action);
    if (!status.ok())
      failures.push_back(status.error);
    else
      changed.insert(where.parent_path());
    return status.ok();
  };
  // The executable first: it was swapped last. Its copy aside is whole once
  // the new one has taken its place.
  if (!journal.exe.empty()) {
    const fs::path aside = old_root / fs::u8path(journal.exe);
    const fs::path target = install / fs::u8path(journal.exe);
    if (!present(new_root / fs::u8path(journal.exe)) && present(aside))
      step([&] { return ops.rename(aside, target); }, target);
  }
  for (auto it = journal.placements.rbegin(); it != journal.placements.rend(); ++it) {
    const fs::path target = install / fs::u8path(*it);
    const bool placed = !present(new_root / fs::u8path(*it));
    const fs::path aside = old_root / fs::u8path(*it);
    if (moves.count(*it) != 0) {
      // Moved aside, then maybe replaced: the old entry comes back. Without
      // it there, it is back already or never left.
      if (!present(aside))
        continue;
      if (placed && present(target) && !step([&] { return ops.remove_all(target); }, target))
        continue;
      step([&] { return ops.rename(aside, target); }, target);
    } else if (placed && present(target)) {
      // Nothing stood there before this update.
      step([&] { return ops.remove_all(target); }, target);
    }
  }
  for (auto it = journal.moves.rbegin(); it != journal.moves.rend(); ++it) {
    const fs::path aside = old_root / fs::u8path(*it);
    if (!present(aside))
      continue;
    const fs::path target = install / fs::u8path(*it);
    step([&] { return ops.rename(aside, target); }, target);
  }
  for (const fs::path& folder : changed) {
    Status status = attempt([&] { return ops.flush(folder); });
    if (!status.ok())
      failures.push_back(status.error);
  }
  return failures;
}

Failures remove_work_folder(const fs::path& install, SystemOps& ops) {
  const fs::path journal = journal_path(install);
  if (present(journal)) {
    Status status = attempt([&] { return ops.remove_all(journal); });
    if (status.ok())
      status = attempt([&] { return ops.flush(work_folder(install)); });
    if (!status.ok())
      return {status.error};
  }
  Status status = attempt([&] { return ops.remove_all(work_folder(install)); });
  if (!status.ok())
    return {status.error};
  return {};
}

Failures flush_tree(const fs::path& root, SystemOps& ops) {
  std::string error;
  for (const fs::directory_entry& entry : sorted_entries(root, &error)) {
    const fs::file_status status = entry_status(entry.path());
    if (fs::is_directory(status)) {
      Failures below = flush_tree(entry.path(), ops);
      if (!below.empty())
        return below;
    } else if (fs::is_regular_file(status)) {
      Status flushed = ops.flush(entry.path());
      if (!flushed.ok())
        return {flushed.error};
    }
  }
  if (!error.empty())
    return {error};
  Status flushed = ops.flush(root);
  if (!flushed.ok())
    return {flushed.error};
  return {};
}

}  // namespace quillet::updater
