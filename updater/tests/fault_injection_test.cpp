// Every operation that changes a file is made to fail in turn, on a fresh
// fixture installation each time. Only two outcomes are allowed: the update
// done, or the old installation byte for byte.
#include <gtest/gtest.h>

#include <iostream>
#include <set>

#include "core/update_journal.h"
#include "support/scene.h"
#include "support/tree_digest.h"

namespace quillet::updater::testing {
namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A scene ready for one run with the fixture package of the new version.
struct Prepared {
  Scene scene;
  std::string old_digest;
  Prepared() {
    scene.write_package(package_of(new_package_files(), "Quillet-4.1/"));
    old_digest = scene.install_digest();
  }
};

class EveryOperation : public ::testing::TestWithParam<FaultKind> {};

TEST_P(EveryOperation, FailingEndsUpdatedOrWithTheOldTree) {
  const std::string new_digest = digest_of(updated_installation());
  int updated = 0, rolled_back = 0, unchanged = 0;
  int tried = 0;
  for (int n = 1;; ++n) {
    Prepared run;
    Outcome outcome = run.scene.run(run.scene.arguments(), {n}, GetParam());
    if (static_cast<int>(outcome.operations.size()) < n) {
      // Operation n was never reached: the run had no fault and must update.
      EXPECT_EQ(outcome.code, 0);
      break;
    }
    ++tried;
    const Operation& failed = outcome.operations[n - 1];
    const std::string where =
        "operation " + std::to_string(n) + ": " + failed.kind + " " + failed.path.u8string();
    std::string digest = run.scene.install_digest();
    if (outcome.code == 0 && fs::exists(work_folder(run.scene.install))) {
      // Updated, but what is left of the old version could not be removed:
      // the next start removes it.
      EXPECT_TRUE(contains(outcome.log, "left for the next start")) << where;
      Arguments recover = run.scene.arguments();
      recover.recover = true;
      Outcome next = run.scene.run(recover);
      EXPECT_EQ(next.code, 0) << where << "\n" << next.log;
      EXPECT_TRUE(contains(next.log, "interrupted update finished") ||
                  contains(next.log, "leftovers of an unfinished update removed"))
          << where << "\n"
          << next.log;
      digest = run.scene.install_digest();
    }
    if (outcome.code == 0) {
      ++updated;
      EXPECT_EQ(digest, new_digest) << where << "\n" << run.scene.install_listing();
      ASSERT_EQ(outcome.started.size(), 1u) << where;
      EXPECT_EQ(outcome.started[0].content, "new-main") << where;
      EXPECT_FALSE(contains(outcome.log, "restoring backup")) << where;
      continue;
    }
    ASSERT_EQ(outcome.code, 1) << where;
    EXPECT_EQ(digest, run.old_digest) << where << "\n" << run.scene.install_listing();
    EXPECT_TRUE(contains(outcome.log, "update failed: injected failure")) << where;
    EXPECT_FALSE(contains(outcome.log, "restore failed")) << where;
    if (contains(outcome.log, "restoring backup")) {
      ++rolled_back;
      ASSERT_EQ(outcome.started.size(), 1u) << where;
      EXPECT_EQ(outcome.started[0].content, "old-main") << where;
    } else {
      ++unchanged;
      EXPECT_TRUE(outcome.started.empty()) << where;
      EXPECT_FALSE(contains(outcome.log, "update complete")) << where;
    }
  }
  std::cout << "[fault injection] " << (GetParam() == FaultKind::fails ? "failing" : "throwing")
            << ": " << tried << " operations tried, each made to fail once: " << updated
            << " still updated, " << rolled_back << " rolled back, " << unchanged
            << " stopped before the backup\n";
  RecordProperty("operations_tried", tried);
  EXPECT_GT(rolled_back, 0);
  EXPECT_GT(unchanged, 0);
}

INSTANTIATE_TEST_SUITE_P(FaultInjection, EveryOperation,
                         ::testing::Values(FaultKind::fails, FaultKind::throws),
                         [](const auto& test) {
                           return std::string(test.param == FaultKind::fails ? "Fails" : "Throws");
                         });

// True when `path` is `failed` or lies below it.
bool at_or_below(const fs::path& path, const fs::path& failed) {
  auto relative = path.lexically_relative(failed);
  return !relative.empty() && *relative.begin() != "..";
}

class SecondFault : public ::testing::TestWithParam<FaultKind> {};

// Failing or throwing, a fault during the rollback costs only its own files:
// the rollback goes on with every other entry.
TEST_P(SecondFault, DuringTheRollbackIsReportedAndCostsOnlyItsOwnFiles) {
  // Runs with one fault to learn which operations belong to a rollback:
  // those after the fault, except the last, the removal of the staging folder.
  std::vector<std::pair<int, int>> rollbacks;  // (first fault, operations of the run)
  for (int n = 1;; ++n) {
    Prepared run;
    Outcome outcome = run.scene.run(run.scene.arguments(), {n});
    if (static_cast<int>(outcome.operations.size()) < n)
      break;
    if (contains(outcome.log, "restoring backup"))
      rollbacks.emplace_back(n, static_cast<int>(outcome.operations.size()));
  }
  ASSERT_GE(rollbacks.size(), 3u);
  // Every rollback meets a second fault at its first operation. Three of them
  // (the installation still old, half replaced, wholly new) meet one at each
  // of their operations in turn.
  std::vector<std::pair<int, int>> pairs;  // (first fault, second fault)
  const std::set<std::size_t> every_step = {0, rollbacks.size() / 2, rollbacks.size() - 1};
  for (std::size_t i = 0; i < rollbacks.size(); ++i) {
    const auto [n, total] = rollbacks[i];
    int last = every_step.count(i) != 0 ? total - 1 : n + 1;
    for (int m = n + 1; m <= last; ++m)
      pairs.emplace_back(n, m);
  }
  ASSERT_FALSE(pairs.empty());

  const std::vector<FileSpec> old_files = old_installation();
  for (const auto& [n, m] : pairs) {
    Prepared run;
    Outcome outcome = run.scene.run(run.scene.arguments(), {n, m}, GetParam());
    const Operation& second = outcome.operations.at(m - 1);
    const std::string where = "faults at " + std::to_string(n) + " and " + std::to_string(m) +
                              " (" + second.kind + " " + second.path.u8string() + ")";
    EXPECT_EQ(outcome.code, 1) << where;
    EXPECT_TRUE(contains(outcome.log, "restore failed: injected failure")) << where;
    EXPECT_TRUE(outcome.started.empty()) << where << ": a half-restored tree is not started";
    // Everything the failed operation did not concern is back as it was.
    const std::map<std::string, std::string> listing = tree_listing(run.scene.install);
    for (const FileSpec& file : old_files) {
      fs::path path = run.scene.install / fs::u8path(file.path);
      if (at_or_below(path, second.path))
        continue;
      auto entry = listing.find(file.path);
      ASSERT_NE(entry, listing.end()) << where << ": " << file.path << " not restored";
      EXPECT_EQ(entry->second.substr(entry->second.find(' ', 5) + 1), file.content) << where;
    }
  }
  std::cout << "[fault injection] " << pairs.size() << " second faults tried during rollbacks\n";
}

INSTANTIATE_TEST_SUITE_P(FaultInjection, SecondFault,
                         ::testing::Values(FaultKind::fails, FaultKind::throws),
                         [](const auto& test) {
                           return std::string(test.param == FaultKind::fails ? "Fails" : "Throws");
                         });

}  // namespace
}  // namespace quillet::updater::testing
