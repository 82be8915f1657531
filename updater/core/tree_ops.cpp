#include "core/tree_ops.h"

#include <algorithm>

namespace quillet::updater {

std::vector<fs::directory_entry> sorted_entries(const fs::path& directory, std::string* error) {
  std::vector<fs::directory_entry> entries;
  std::error_code code;
  for (fs::directory_iterator it(directory, code), end; !code && it != end; it.increment(code))
    entries.push_back(*it);
  if (code) {
    *error = describe(code, directory);
    return {};
  }
  std::sort(entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) {
              return a.path().filename() < b.path().filename();
            });
  return entries;
}

namespace {

void copy_entry(const fs::directory_entry& entry, const fs::path& target, bool skip_config,
                NameRules rules, SystemOps& ops, OnError on_error, Failures* failures);

void copy_into(const fs::path& source, const fs::path& target, bool skip_config, NameRules rules,
               SystemOps& ops, OnError on_error, Failures* failures) {
  std::string error;
  std::vector<fs::directory_entry> entries = sorted_entries(source, &error);
  if (!error.empty()) {
    failures->push_back(error);
    return;
  }
  for (const fs::directory_entry& entry : entries) {
    if (on_error == OnError::stop && !failures->empty())
      return;
    // One entry that throws (a name that cannot be converted, say) costs only
    // itself: the rollback goes on with the next.
    try {
      copy_entry(entry, target, skip_config, rules, ops, on_error, failures);
    } catch (const std::exception& thrown) {
      failures->push_back(thrown.what());
    }
  }
}

void copy_entry(const fs::directory_entry& entry, const fs::path& target, bool skip_config,
                NameRules rules, SystemOps& ops, OnError on_error, Failures* failures) {
  const fs::path to = target / entry.path().filename();
  if (skip_config && same_name(entry.path().filename().u8string(), "config.json", rules))
    return;
  std::error_code code;
  fs::file_status status = entry.symlink_status(code);
  Status copied;
  if (code) {
    copied = Status::failure(describe(code, entry.path()));
  } else if (fs::is_symlink(status)) {
    copied = ops.copy_symlink(entry.path(), to);
  } else if (fs::is_directory(status)) {
    // A link or a file where the directory belongs is replaced, so that
    // nothing is written through a link.
    fs::file_status existing = fs::symlink_status(to, code);
    if (fs::exists(existing) && !fs::is_directory(existing))
      copied = ops.remove_all(to);
    if (copied.ok())
      copied = ops.create_directories(to);
    if (copied.ok()) {
      copy_into(entry.path(), to, false, rules, ops, on_error, failures);
      return;
    }
  } else if (fs::is_regular_file(status)) {
    copied = ops.copy_file(entry.path(), to);
  } else {
    copied = Status::failure("not a regular file: " + entry.path().u8string());
  }
  if (!copied.ok())
    failures->push_back(copied.error);
}

}  // namespace

Failures copy_contents(const fs::path& source, const fs::path& target, bool skip_config,
                       NameRules rules, SystemOps& ops, OnError on_error) {
  Failures failures;
  copy_into(source, target, skip_config, rules, ops, on_error, &failures);
  return failures;
}

fs::path source_root(const fs::path& staging) {
  std::string error;
  std::vector<fs::directory_entry> entries = sorted_entries(staging, &error);
  std::error_code code;
  if (entries.size() == 1 && fs::is_directory(entries.front().symlink_status(code)))
    return entries.front().path();
  return staging;
}

}  // namespace quillet::updater
