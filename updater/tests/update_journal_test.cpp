// The journal's text: read back as written, and refused when it names a path
// outside the installation or is cut short.
#include <gtest/gtest.h>

#include "core/update_journal.h"

namespace quillet::updater {
namespace {

TEST(UpdateJournal, ReadsBackWhatItWrote) {
  Journal journal;
  journal.state = JournalState::committed;
  journal.backup = "/backups/4.1_20261214_153005";
  journal.exe = "Quillet.exe";
  journal.moves = {"assets/templates", "100%\nodd\rname"};
  journal.placements = {"资源", "assets/templates"};
  const std::optional<Journal> read = parse_journal(journal_text(journal));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->state, JournalState::committed);
  EXPECT_EQ(read->backup, journal.backup);
  EXPECT_EQ(read->exe, journal.exe);
  EXPECT_EQ(read->moves, journal.moves);
  EXPECT_EQ(read->placements, journal.placements);
}

TEST(UpdateJournal, RefusesPathsOutsideTheInstallationAndTextCutShort) {
  Journal journal;
  journal.moves = {"assets"};
  const std::string whole = journal_text(journal);
  ASSERT_TRUE(parse_journal(whole));
  EXPECT_FALSE(parse_journal(whole.substr(0, whole.size() - 4))) << "no end line";
  for (const char* path : {"../outside", "/etc", "a/../../b", "a//b", "C:/x", "a\\b", ""}) {
    Journal bad;
    bad.placements = {path};
    EXPECT_FALSE(parse_journal(journal_text(bad))) << path;
  }
  EXPECT_FALSE(parse_journal("not a journal\nend\n"));
}

}  // namespace
}  // namespace quillet::updater
