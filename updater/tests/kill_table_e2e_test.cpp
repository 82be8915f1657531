// The built updater killed at each of its file operations in turn, as a power
// cut or the task manager would end it, and then started again: every time
// the folder must hold the whole old installation or the whole new one, and
// every file of the user's byte for byte. The killed program is QLTUpdater
// with a kill point (a test build); the restart is the shipped QLTUpdater.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>

#include "support/file_text.h"
#include "support/package_builder.h"
#include "support/processes.h"
#include "support/scene.h"
#include "support/tree_digest.h"

namespace quillet::updater::testing {
namespace {

// The user's own files and data: never touched, whatever the outcome.
const std::vector<FileSpec>& user_files() {
  static const std::vector<FileSpec> files = {
      {"config.json", "{\"user\": true}", 0600},
      {"runs/ninja_fragments.sqlite3", "sweep records"},
      {"logs/app.log", "old log"},
      {"cache/feed.json", "cached feed"},
      {"adb.exe", "the user's adb"},
      {"我的脚本/notes.txt", "own notes"},
      {"assets/my_template.png", "a template of the user's"},
  };
  return files;
}

// What the install put there, listed in its "installed-files.txt".
const std::vector<FileSpec>& installed_files() {
  static const std::vector<FileSpec> files = {
      {"Quillet.exe", "#!/bin/sh\n# old\n", 0755},   {"QLTUpdater.exe", "old-updater", 0755},
      {"assets/templates/jjc_ready.png", "old-png"}, {"assets/templates/old_only.png", "old-only"},
      {"assets/styles/theme.qss", "old-qss"},        {"plugins/old.so", "old plugin"},
  };
  return files;
}

// With `startable` false the new program cannot be started (it may not be
// run): the update is rolled back after every entry has moved.
PackageBuilder new_package(bool startable) {
  PackageBuilder builder;
  builder.file("Quillet-4.1/Quillet.exe", "#!/bin/sh\n# new\n", startable ? 0755 : 0644);
  builder.file("Quillet-4.1/QLTUpdater.exe", "new-updater", 0755)
      .file("Quillet-4.1/assets/templates/jjc_ready.png", "new-png")
      .file("Quillet-4.1/assets/templates/added.png", "added")
      .file("Quillet-4.1/assets/styles/theme.qss", "new-qss")
      .file("Quillet-4.1/config.json", "{\"defaults\": true}")
      .file("Quillet-4.1/runs/schema.sql", "create table")
      .file("Quillet-4.1/资源/说明.txt", "中文说明");
  return builder;
}

// What waitpid said of a child.
struct Ended {
  bool killed = false;
  int code = -1;
};

Ended wait_for(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid)
    return {};
  if (WIFSIGNALED(status))
    return {WTERMSIG(status) == SIGKILL, -1};
  return {false, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// One fixture: an installation with the user's files in it, an update root
// and a package, on a memory file system when there is one (a flush costs
// nothing there, and no kill can show what it would have saved).
class KillTable : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    root = base / ("qlt-kill-table-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "tmp");
    fs::create_directories(root / "home");
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path install() const { return root / "Quillet"; }
  fs::path appdata() const { return root / "AppData"; }
  fs::path package() const { return appdata() / "QLT" / "updates" / "4.1" / "package.zip"; }
  fs::path log_path() const { return appdata() / "QLT" / "updates" / "updater.log"; }

  // A fresh old installation, package and empty update root.
  void prepare(bool startable) {
    fs::remove_all(install());
    fs::remove_all(appdata());
    fs::remove_all(root / "tmp");
    fs::create_directories(root / "tmp");
    write_tree(install(), installed_files());
    write_tree(install(), user_files());
    std::string list;
    for (const FileSpec& file : installed_files())
      list += file.path + "\n";
    write_tree(install(), {{"installed-files.txt", list}});
    fs::create_directories(package().parent_path());
    ASSERT_TRUE(new_package(startable).write(package()));
  }

  std::vector<std::string> environment(long kill_at) const {
    return {"LOCALAPPDATA=" + appdata().string(), "HOME=" + (root / "home").string(),
            "TMPDIR=" + (root / "tmp").string(), "QLT_UPDATER_KILL_AT=" + std::to_string(kill_at),
            "QLT_UPDATER_TRACE=" + (root / "trace").string()};
  }

  Ended run(const std::string& program, const std::vector<std::string>& args, long kill_at = 0) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = spawn(argv, environment(kill_at));
    return pid > 0 ? wait_for(pid) : Ended{};
  }

  std::vector<std::string> update_arguments() const {
    return {"--install-dir", install().string(), "--package", package().string(),
            "--exe",         "Quillet.exe",      "--version", "4.1"};
  }
  std::vector<std::string> recover_arguments() const {
    return {"--recover", "--install-dir", install().string(), "--exe", "Quillet.exe"};
  }

  // The operation a kill fell on, from the trace.
  std::string operation(long n) const {
    std::istringstream lines(read_file(root / "trace"));
    std::string line;
    for (long i = 0; std::getline(lines, line);)
      if (++i == n)
        return line;
    return "operation " + std::to_string(n);
  }

  // The digest of the installation after an unkilled run of `program`, and
  // of the old one, on fresh fixtures.
  std::string old_digest(bool startable) {
    prepare(startable);
    return tree_digest(install());
  }
  std::string digest_after_update(bool startable) {
    prepare(startable);
    run(QLT_UPDATER_PATH, update_arguments());
    return tree_digest(install());
  }

  void expect_user_files_whole(const std::string& where) const {
    for (const FileSpec& file : user_files())
      EXPECT_EQ(read_file(install() / fs::u8path(file.path)), file.content)
          << where << ": " << file.path;
  }

  fs::path root;
};

// Kills the update at each operation in turn, restarts with `restart`, and
// counts how often the folder came back old and how often new.
struct Tally {
  int kills = 0, old = 0, updated = 0;
};

TEST_F(KillTable, AnUpdateKilledAtAnyOperationIsFinishedOrUndoneAtTheNextStart) {
  const std::string old_tree = old_digest(true);
  const std::string new_tree = digest_after_update(true);
  ASSERT_NE(old_tree, new_tree);
  Tally tally;
  for (long n = 1;; ++n) {
    prepare(true);
    fs::remove(root / "trace");
    const Ended killed = run(QLT_KILLABLE_UPDATER_PATH, update_arguments(), n);
    if (!killed.killed) {
      EXPECT_EQ(killed.code, 0) << "unkilled run\n" << read_file(log_path());
      EXPECT_EQ(tree_digest(install()), new_tree);
      break;
    }
    ++tally.kills;
    const std::string where = "killed at " + operation(n);
    const bool work_left = fs::exists(install() / ".qlt-update");
    const bool journal_left = fs::exists(install() / ".qlt-update" / "journal");
    // Quillet found the journal, or the user started the updater again.
    const Ended restarted = run(QLT_UPDATER_PATH, recover_arguments());
    const std::string log = read_file(log_path());
    EXPECT_EQ(restarted.code, 0) << where << "\n" << log;
    const std::string digest = tree_digest(install());
    if (digest == new_tree) {
      ++tally.updated;
      if (journal_left) {
        EXPECT_TRUE(contains(log, "interrupted update finished")) << where << "\n" << log;
      }
    } else {
      ++tally.old;
      EXPECT_EQ(digest, old_tree) << where << "\n" << describe_tree(install()) << log;
      if (journal_left) {
        EXPECT_TRUE(contains(log, "interrupted update undone")) << where << "\n" << log;
      }
    }
    if (work_left && !journal_left) {
      EXPECT_TRUE(contains(log, "leftovers of an unfinished update removed")) << where;
    }
    expect_user_files_whole(where);
    if (::testing::Test::HasFailure())
      break;  // one kill point's story is enough to read
  }
  std::cout << "[kill table] update: " << tally.kills << " kill points, " << tally.old
            << " came back old, " << tally.updated << " came back new\n";
  EXPECT_GT(tally.old, 0);
  EXPECT_GT(tally.updated, 0);
}

TEST_F(KillTable, ARollbackKilledAtAnyOperationIsUndoneAtTheNextStart) {
  // A new program that cannot be started: rolled back once all is in place.
  // Killed before that failure but after the update was committed, it ends
  // new: the new installation was whole.
  const std::string old_tree = old_digest(false);
  prepare(true);
  run(QLT_UPDATER_PATH, update_arguments());
  fs::permissions(install() / "Quillet.exe", static_cast<fs::perms>(0644));
  const std::string new_tree = tree_digest(install());
  Tally tally;
  for (long n = 1;; ++n) {
    prepare(false);
    fs::remove(root / "trace");
    const Ended killed = run(QLT_KILLABLE_UPDATER_PATH, update_arguments(), n);
    if (!killed.killed) {
      EXPECT_EQ(killed.code, 1);
      EXPECT_TRUE(contains(read_file(log_path()), "update complete, restarting"));
      EXPECT_TRUE(contains(read_file(log_path()), "restoring backup"));
      EXPECT_EQ(tree_digest(install()), old_tree);
      break;
    }
    ++tally.kills;
    const std::string where = "killed at " + operation(n);
    const bool committed =
        contains(read_file(install() / ".qlt-update" / "journal"), "state committed");
    const Ended restarted = run(QLT_UPDATER_PATH, recover_arguments());
    const std::string log = read_file(log_path());
    if (committed) {
      ++tally.updated;
      EXPECT_EQ(tree_digest(install()), new_tree) << where << "\n" << log;
      EXPECT_TRUE(contains(log, "interrupted update finished")) << where << "\n" << log;
    } else {
      ++tally.old;
      EXPECT_EQ(restarted.code, 0) << where << "\n" << log;
      EXPECT_EQ(tree_digest(install()), old_tree) << where << "\n"
                                                  << describe_tree(install()) << log;
    }
    expect_user_files_whole(where);
    if (::testing::Test::HasFailure())
      break;
  }
  std::cout << "[kill table] rollback: " << tally.kills << " kill points, " << tally.old
            << " came back old, " << tally.updated << " killed once committed came back new\n";
  EXPECT_GT(tally.old, 20);
}

TEST_F(KillTable, ARecoveryKilledAtAnyOperationIsTakenUpAgain) {
  // Updates killed early, midway and late in their moves; each recovery is
  // then killed at each of its own operations, and a third start ends it.
  const std::string old_tree = old_digest(true);
  const std::string new_tree = digest_after_update(true);
  // The kill points that leave entries moved: the renames between the
  // journal's first writing and its second, from the trace of a whole run.
  prepare(true);
  fs::remove(root / "trace");
  ASSERT_FALSE(run(QLT_KILLABLE_UPDATER_PATH, update_arguments()).killed);
  std::vector<long> switching;
  {
    std::istringstream trace(read_file(root / "trace"));
    int journals = 0;
    for (std::string line; std::getline(trace, line);) {
      const bool rename = contains(line, " rename ");
      const bool journal = line.size() > 8 && line.compare(line.size() - 8, 8, "/journal") == 0;
      if (rename && journal)
        ++journals;
      else if (rename && journals == 1)
        switching.push_back(std::stol(line));
    }
  }
  ASSERT_GE(switching.size(), 3u);
  int tried = 0;
  for (long n : {switching.front(), switching[switching.size() / 2], switching.back()}) {
    for (long m = 1;; ++m) {
      prepare(true);
      ASSERT_TRUE(run(QLT_KILLABLE_UPDATER_PATH, update_arguments(), n).killed);
      fs::remove(root / "trace");
      if (!run(QLT_KILLABLE_UPDATER_PATH, recover_arguments(), m).killed)
        break;
      ++tried;
      const std::string where =
          "update killed at " + std::to_string(n) + ", its recovery at " + operation(m);
      EXPECT_EQ(run(QLT_UPDATER_PATH, recover_arguments()).code, 0) << where;
      const std::string digest = tree_digest(install());
      EXPECT_TRUE(digest == old_tree || digest == new_tree)
          << where << "\n"
          << describe_tree(install()) << read_file(log_path());
      expect_user_files_whole(where);
      if (::testing::Test::HasFailure())
        return;
    }
  }
  std::cout << "[kill table] " << tried << " recoveries killed and taken up again\n";
  EXPECT_GT(tried, 0);
}

}  // namespace
}  // namespace quillet::updater::testing
