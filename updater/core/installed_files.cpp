#include "core/installed_files.h"

#include <algorithm>
#include <fstream>

#include "core/tree_ops.h"
#include "core/update_journal.h"

namespace quillet::updater {

const char* const kInstalledFilesName = "installed-files.txt";

namespace {

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class TextSource : public ByteSource {
 public:
  explicit TextSource(std::string text) : text_(std::move(text)) {}
  Status read(char* buffer, std::size_t size, std::size_t* got) override {
    *got = std::min(size, text_.size() - at_);
    std::copy_n(text_.data() + at_, *got, buffer);
    at_ += *got;
    return Status::success();
  }

 private:
  std::string text_;
  std::size_t at_ = 0;
};

void collect_files(const fs::path& root, const fs::path& directory, bool skip_config,
                   NameRules rules, std::vector<std::string>* files) {
  std::string error;
  for (const fs::directory_entry& entry : sorted_entries(directory, &error)) {
    const std::string name = entry.path().filename().u8string();
    if (skip_config && same_name(name, "config.json", rules))
      continue;
    std::error_code code;
    const fs::file_status status = entry.symlink_status(code);
    if (fs::is_directory(status))
      collect_files(root, entry.path(), false, rules, files);
    else
      files->push_back(entry.path().lexically_relative(root).generic_u8string());
  }
}

// Plans one folder of an installation that has a list. True when nothing in
// it stays, so that the folder itself may go once emptied.
bool plan_folder(const fs::path& install, const fs::path& folder,
                 const std::set<std::string>& listed, NameRules rules, RemovalPlan* plan) {
  std::string error;
  const std::vector<fs::directory_entry> entries = sorted_entries(folder, &error);
  bool nothing_stays = error.empty();
  for (const fs::directory_entry& entry : entries) {
    const std::string relative = entry.path().lexically_relative(install).generic_u8string();
    const std::string name = entry.path().filename().u8string();
    if (folder == install) {
      if (same_name(name, kInstalledFilesName, rules) || name_in(name, preserve_names(), rules) ||
          same_name(name, kWorkFolderName, rules))
        continue;  // replaced with the new list; the user's data folders; the update's own
      if (always_kept(name)) {
        plan->left.push_back(relative);
        continue;
      }
    }
    std::error_code code;
    if (!fs::is_directory(entry.symlink_status(code))) {
      if (listed.count(folded_name(relative, rules)) != 0) {
        plan->remove.push_back(entry.path());
      } else {
        plan->left.push_back(relative);
        nothing_stays = false;
      }
      continue;
    }
    const std::size_t removed_before = plan->remove.size();
    const std::size_t left_before = plan->left.size();
    const bool emptied = plan_folder(install, entry.path(), listed, rules, plan);
    const bool removes_some = plan->remove.size() > removed_before;
    if (emptied && removes_some) {
      plan->emptied.push_back(entry.path());
      continue;
    }
    nothing_stays = false;
    if (!removes_some) {
      // None of its files came with the install: the folder is the user's,
      // left whole and logged once rather than file by file.
      plan->left.resize(left_before);
      plan->left.push_back(relative);
    }
  }
  return nothing_stays;
}

}  // namespace

std::optional<std::set<std::string>> read_installed_files(const fs::path& install,
                                                          NameRules rules) {
  std::ifstream in(install / kInstalledFilesName, std::ios::binary);
  if (!in)
    return std::nullopt;
  std::set<std::string> listed;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (!line.empty())
      listed.insert(folded_name(line, rules));
  }
  return listed;
}

std::vector<std::string> files_below(const fs::path& root, bool skip_config, NameRules rules) {
  std::vector<std::string> files;
  collect_files(root, root, skip_config, rules, &files);
  std::sort(files.begin(), files.end());
  return files;
}

Status write_installed_files(const fs::path& install, const std::vector<std::string>& files,
                             SystemOps& ops) {
  std::string text;
  for (const std::string& file : files)
    text += file + "\n";
  TextSource source(std::move(text));
  return ops.write_file(install / kInstalledFilesName, source,
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read);
}

bool always_kept(const std::string& name) {
  // Matched without case on every system: a "CRASH.LOG" is a log too.
  const std::string lower = folded_name(name, NameRules{true});
  return ends_with(lower, ".log") || lower.rfind("config.json.bad-", 0) == 0;
}

RemovalPlan plan_removal(const fs::path& install,
                         const std::optional<std::set<std::string>>& listed, NameRules rules) {
  RemovalPlan plan;
  if (listed) {
    plan_folder(install, install, *listed, rules, &plan);
    return plan;
  }
  std::string error;
  for (const fs::directory_entry& entry : sorted_entries(install, &error)) {
    const std::string name = entry.path().filename().u8string();
    if (name_in(name, preserve_names(), rules) || same_name(name, kWorkFolderName, rules))
      continue;
    if (always_kept(name))
      plan.left.push_back(name);
    else
      plan.remove.push_back(entry.path());
  }
  return plan;
}

}  // namespace quillet::updater
