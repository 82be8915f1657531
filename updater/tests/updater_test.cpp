// The updater's main sequence against fixture installations and packages.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/sha256.h"
#include "core/updater.h"
#include "support/file_text.h"
#include "support/scene.h"
#include "support/tree_digest.h"

namespace quillet::updater::testing {
namespace {

int count_of(const std::vector<Operation>& operations, const std::string& kind) {
  int n = 0;
  for (const Operation& operation : operations)
    n += operation.kind == kind ? 1 : 0;
  return n;
}

// --- Packages that install -------------------------------------------------

struct LayoutCase {
  const char* label;
  std::string prefix;  // what every member's name begins with
};

class PackageLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PackageLayout, InstallsTheNewTreeKeepsTheUserDataAndStartsTheNewProgram) {
  Scene scene;
  scene.write_package(package_of(new_package_files(), GetParam().prefix));
  const std::string old_digest = scene.install_digest();

  Outcome outcome = scene.run(scene.arguments());

  EXPECT_EQ(outcome.code, 0) << outcome.log;
  EXPECT_EQ(scene.install_digest(), digest_of(updated_installation())) << scene.install_listing();
  ASSERT_EQ(outcome.started.size(), 1u);
  EXPECT_EQ(outcome.started[0].program, scene.install / "Quillet.exe");
  EXPECT_EQ(outcome.started[0].content, "new-main");
  EXPECT_EQ(outcome.started[0].working_directory, scene.install);
  EXPECT_FALSE(fs::exists(scene.package)) << "the package is deleted after the update";
  EXPECT_EQ(outcome.temp_directories_left, 0) << "the staging folder is removed";

  const fs::path backup = scene.update_root / "backup" / "4.1_20261214_153005";
  EXPECT_EQ(tree_digest(backup), old_digest) << "the backup is the whole old installation";
  const std::string install = scene.install.u8string();
  EXPECT_EQ(outcome.log, "2026-12-14 15:30:06 updater start version=4.1 install=" + install +
                             "\n"
                             "2026-12-14 15:30:07 backup to " +
                             backup.u8string() +
                             "\n"
                             "2026-12-14 15:30:08 update complete, restarting\n");
}

INSTANTIATE_TEST_SUITE_P(Layouts, PackageLayout,
                         ::testing::Values(LayoutCase{"Flat", ""},
                                           LayoutCase{"OneTopFolder", "Quillet-4.1/"}),
                         [](const auto& test) { return std::string(test.param.label); });

TEST(Updater, KeepsSettingsAndRecordsAndMergesTheDataFolders) {
  Scene scene;
  scene.write_package(package_of(new_package_files(), "Quillet-4.1/"));
  ASSERT_EQ(scene.run(scene.arguments()).code, 0);

  EXPECT_EQ(read_file(scene.install / "config.json"), "{\"user\": true}");
  EXPECT_EQ(read_file(scene.install / "docs" / "config.json"), "nested config");
  EXPECT_EQ(read_file(scene.install / "logs" / "app.log"), "new log");
  EXPECT_EQ(read_file(scene.install / "logs" / "keep.log"), "kept log");
  EXPECT_EQ(read_file(scene.install / "runs" / "ninja_fragments.sqlite3"), "sweep records");
  EXPECT_EQ(read_file(scene.install / "cache" / "feed.json"), "new feed");
  // The user's template comes through byte for byte beside the changed shipped one.
  EXPECT_EQ(read_file(scene.install / "user_templates/jjc/jjc_ready.png"), kUserTemplateBytes);
  EXPECT_EQ(read_file(scene.install / "assets/templates/jjc_ready.png"), "new-png");
  EXPECT_EQ(read_file(scene.install / "user_templates_backup/20261201-100000/jjc/jjc_ready.png"),
            "older user png");
  EXPECT_EQ(read_file(scene.install / "installed-files.txt").find("user_templates"),
            std::string::npos)
      << "the user's folders are never listed";
  EXPECT_EQ(read_file(scene.install / fs::u8path("资源/说明.txt")), "中文说明");
  EXPECT_FALSE(fs::exists(fs::symlink_status(scene.install / "lib"))) << "old files are removed";
  if (!platform_name_rules().ignore_case) {  // Windows keeps no Unix modes
    fs::perms tool = fs::status(scene.install / "bin" / "tool.sh").permissions();
    EXPECT_EQ(tool & fs::perms::all, static_cast<fs::perms>(0750)) << "archive modes are kept";
  }
}

TEST(Updater, AMemberNamingTheDestinationItselfIsAccepted) {
  Scene scene;
  PackageBuilder package;
  package.directory("./").add_all(package_of(new_package_files()), "./");
  scene.write_package(package);

  Outcome outcome = scene.run(scene.arguments());

  EXPECT_EQ(outcome.code, 0) << outcome.log;
  EXPECT_EQ(scene.install_digest(), digest_of(updated_installation())) << scene.install_listing();
}

TEST(Updater, StartsTheOnlyExecutableWhenThePackageRenamedIt) {
  Scene scene;
  scene.write_package(package_of({{"Quillet2.exe", "renamed-main", 0755},
                                  {"QLTUpdater.exe", "new-updater", 0755},
                                  {"assets/a.png", "a"}}));
  Outcome outcome = scene.run(scene.arguments());
  EXPECT_EQ(outcome.code, 0) << outcome.log;
  ASSERT_EQ(outcome.started.size(), 1u);
  EXPECT_EQ(outcome.started[0].program, scene.install / "Quillet2.exe");
}

// --- Packages that roll back ------------------------------------------------

struct RollbackCase {
  const char* label;
  std::vector<FileSpec> package;
};

class RolledBack : public ::testing::TestWithParam<RollbackCase> {};

TEST_P(RolledBack, RestoresTheOldTreeAndStartsTheOldProgram) {
  Scene scene;
  scene.write_package(package_of(GetParam().package));
  const std::string old_digest = scene.install_digest();

  Outcome outcome = scene.run(scene.arguments());

  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(scene.install_digest(), old_digest) << scene.install_listing();
  EXPECT_TRUE(contains(outcome.log, "update failed: 更新包中缺少主程序\n")) << outcome.log;
  EXPECT_TRUE(contains(outcome.log, "restoring backup\n")) << outcome.log;
  EXPECT_FALSE(contains(outcome.log, "restore failed")) << outcome.log;
  ASSERT_EQ(outcome.started.size(), 1u);
  EXPECT_EQ(outcome.started[0].content, "old-main");
  EXPECT_TRUE(fs::exists(scene.package)) << "a failed update keeps its package";
}

INSTANTIATE_TEST_SUITE_P(
    Packages, RolledBack,
    ::testing::Values(RollbackCase{"NoExecutable", {{"assets/a.png", "a"}, {"readme.txt", "r"}}},
                      RollbackCase{"TwoExecutables", {{"A.exe", "a", 0755}, {"B.exe", "b", 0755}}},
                      RollbackCase{"OnlyTheUpdater", {{"QLTUpdater.exe", "u", 0755}}}),
    [](const auto& test) { return std::string(test.param.label); });

// --- Failures that leave the installation alone ------------------------------

// Checks that nothing of the installation changed and nothing was started.
void expect_untouched(Scene& scene, const std::string& old_digest, const Outcome& outcome) {
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(scene.install_digest(), old_digest) << scene.install_listing();
  EXPECT_TRUE(outcome.started.empty());
  EXPECT_FALSE(contains(outcome.log, "backup to")) << outcome.log;
  EXPECT_FALSE(contains(outcome.log, "restoring backup")) << outcome.log;
  EXPECT_EQ(outcome.temp_directories_left, 0);
}

struct HostileCase {
  const char* label;
  std::string name;
  bool is_link = false;  // a symbolic link pointing out of the installation
};

class HostileMember : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileMember, IsRefusedBeforeAnythingIsWritten) {
  Scene scene;
  // The hostile member comes last: a check made while extracting would have
  // written the others by then.
  PackageBuilder package = package_of(new_package_files());
  if (GetParam().is_link)
    package.symlink(GetParam().name, "../../..");
  else
    package.file(GetParam().name, "evil");
  scene.write_package(package);
  const std::string old_digest = scene.install_digest();

  Outcome outcome = scene.run(scene.arguments());

  expect_untouched(scene, old_digest, outcome);
  EXPECT_TRUE(contains(outcome.log, "update failed: 更新包包含非法路径\n")) << outcome.log;
  EXPECT_EQ(count_of(outcome.operations, "write_file"), 0);
  EXPECT_EQ(count_of(outcome.operations, "create_directories"), 0);
  EXPECT_FALSE(fs::exists(scene.root / "evil.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, HostileMember,
    ::testing::Values(HostileCase{"ParentWithSlash", "../evil.txt"},
                      HostileCase{"ParentInsideWithSlash", "assets/../../evil.txt"},
                      HostileCase{"ParentWithBackslash", "..\\evil.txt"},
                      HostileCase{"ParentInsideWithBackslash", "assets\\..\\..\\evil.txt"},
                      HostileCase{"MixedSeparators", "assets/..\\..\\evil.txt"},
                      HostileCase{"ParentAtTheEnd", "assets/.."},
                      HostileCase{"DotsWindowsShortens", "assets/.../evil.txt"},
                      HostileCase{"AbsoluteSlash", "/tmp/evil.txt"},
                      HostileCase{"AbsoluteBackslash", "\\evil.txt"},
                      HostileCase{"DriveRelative", "C:evil.txt"},
                      HostileCase{"DriveAbsolute", "C:\\evil.txt"},
                      HostileCase{"DriveForwardSlash", "D:/evil.txt"},
                      HostileCase{"AlternateStream", "assets/a.png:evil"},
                      HostileCase{"ControlCharacter", "assets/a\tb.png"},
                      HostileCase{"SymbolicLink", "assets/outside", true},
                      HostileCase{"SymbolicLinkAtTheTop", "outside", true}),
    [](const auto& test) { return std::string(test.param.label); });

struct BrokenCase {
  const char* label;
  std::function<void(const fs::path&)> damage;  // applied to the written package
  std::string error;                            // the reader's text in the log
};

class BrokenArchive : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenArchive, FailsWithTheReadersErrorAndChangesNothing) {
  Scene scene;
  PackageBuilder package = package_of(new_package_files());
  package.file("assets/stored.bin", "STORED-MEMBER-BYTES-0123456789", 0644, true);
  scene.write_package(package);
  GetParam().damage(scene.package);
  const std::string old_digest = scene.install_digest();

  Outcome outcome = scene.run(scene.arguments());

  expect_untouched(scene, old_digest, outcome);
  EXPECT_TRUE(contains(outcome.log, "update failed: " + GetParam().error)) << outcome.log;
}

INSTANTIATE_TEST_SUITE_P(
    Damage, BrokenArchive,
    ::testing::Values(
        BrokenCase{"Truncated",
                   [](const fs::path& zip) { truncate_file(zip, fs::file_size(zip) / 2); },
                   "Not a zip archive"},
        BrokenCase{
            "BadCrc",
            [](const fs::path& zip) { ASSERT_TRUE(corrupt_bytes(zip, "STORED-MEMBER-BYTES")); },
            "CRC error"},
        BrokenCase{"NotAnArchive",
                   [](const fs::path& zip) { std::ofstream(zip, std::ios::trunc) << "plain text"; },
                   "Not a zip archive"}),
    [](const auto& test) { return std::string(test.param.label); });

TEST(Updater, AMissingPackageChangesNothing) {
  Scene scene;
  const std::string old_digest = scene.install_digest();
  Outcome outcome = scene.run(scene.arguments());
  expect_untouched(scene, old_digest, outcome);
  EXPECT_TRUE(contains(outcome.log, "update failed: 更新包不存在\n")) << outcome.log;
  EXPECT_TRUE(outcome.operations.empty());
}

TEST(Updater, WaitsForTheMainProgramWithTheGivenLimit) {
  Scene scene;
  scene.write_package(package_of(new_package_files()));
  std::vector<std::pair<std::int64_t, int>> waits;
  FaultInjectingOps ops;
  Arguments arguments = scene.arguments();
  arguments.pid = 4321;
  Outcome outcome = scene.run_with(
      arguments, ops,
      [&](std::int64_t pid, int limit) {
        waits.emplace_back(pid, limit);
        return true;
      },
      kDefaultWaitMilliseconds, NameRules{false});
  EXPECT_EQ(outcome.code, 0);
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_EQ(waits[0], std::make_pair(std::int64_t{4321}, 90000));
}

TEST(Updater, AMainProgramThatNeverEndsTimesOutAndNothingIsTouched) {
  Scene scene;
  scene.write_package(package_of(new_package_files()));
  const std::string old_digest = scene.install_digest();
  FaultInjectingOps ops;
  Outcome outcome = scene.run_with(
      scene.arguments(), ops, [](std::int64_t, int) { return false; }, 250, NameRules{false});
  expect_untouched(scene, old_digest, outcome);
  EXPECT_TRUE(contains(outcome.log, "update failed: 等待主程序退出超时\n")) << outcome.log;
  EXPECT_TRUE(outcome.operations.empty());
  EXPECT_TRUE(fs::exists(scene.package));
}

TEST(Updater, TwoUpdatesAtDifferentSecondsLeaveTwoBackups) {
  Scene scene;
  scene.write_package(package_of(new_package_files()));
  ASSERT_EQ(scene.run(scene.arguments()).code, 0);
  scene.write_package(package_of(new_package_files()));
  ASSERT_EQ(scene.run(scene.arguments()).code, 0);
  std::vector<std::string> backups;
  for (const auto& entry : fs::directory_iterator(scene.update_root / "backup"))
    backups.push_back(entry.path().filename().u8string());
  std::sort(backups.begin(), backups.end());
  EXPECT_EQ(backups, (std::vector<std::string>{"4.1_20261214_153005", "4.1_20261214_153009"}));
}

TEST(Updater, NeverMergesIntoABackupThatAlreadyExists) {
  Scene scene;
  scene.write_package(package_of(new_package_files()));
  const std::string old_digest = scene.install_digest();
  const fs::path taken = scene.update_root / "backup" / "4.1_20261214_153005";
  write_tree(taken, {{"from-an-earlier-run.txt", "earlier"}});

  ASSERT_EQ(scene.run(scene.arguments()).code, 0);

  EXPECT_EQ(tree_listing(taken).size(), 1u) << "the earlier backup is left as it was";
  EXPECT_EQ(tree_digest(scene.update_root / "backup" / "4.1_20261214_153005_2"), old_digest);
}

TEST(Updater, AnEmptyVersionNamesTheBackupUpdate) {
  Scene scene;
  scene.write_package(package_of(new_package_files()));
  Arguments arguments = scene.arguments();
  arguments.version = "";
  Outcome outcome = scene.run(arguments);
  ASSERT_EQ(outcome.code, 0);
  EXPECT_TRUE(fs::is_directory(scene.update_root / "backup" / "update_20261214_153005"));
  EXPECT_TRUE(contains(outcome.log, "updater start version= install=")) << outcome.log;
}

// --- The package's digest ---------------------------------------------------

std::string digest_of_file(const fs::path& path) {
  Sha256 hash;
  const std::string bytes = read_file(path);
  hash.update(bytes.data(), bytes.size());
  return hash.hex_digest();
}

TEST(Sha256, GivesTheStandardDigests) {
  for (const auto& [text, digest] : std::vector<std::pair<std::string, std::string>>{
           {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
           {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}}) {
    Sha256 hash;
    hash.update(text.data(), text.size());
    EXPECT_EQ(hash.hex_digest(), digest) << text;
  }
}

TEST(Updater, APackageWithTheGivenDigestInstalls) {
  Scene scene;
  scene.write_package(package_of(new_package_files()));
  Arguments arguments = scene.arguments();
  arguments.sha256 = digest_of_file(scene.package);
  const Outcome outcome = scene.run(arguments);
  ASSERT_EQ(outcome.code, 0) << outcome.log;
  EXPECT_EQ(read_file(scene.install / "readme.txt"), "new readme");
}

TEST(Updater, APackageChangedSinceTheDownloadIsRefusedAndNothingIsTouched) {
  Scene scene;
  scene.write_package(package_of(new_package_files()));
  Arguments arguments = scene.arguments();
  arguments.sha256 = digest_of_file(scene.package);
  // Swapped for another after the window checked it.
  std::vector<FileSpec> other = new_package_files();
  other.push_back({"planted.dll", "not from the maker"});
  scene.write_package(package_of(other));
  const std::string before = scene.install_digest();

  const Outcome outcome = scene.run(arguments);
  EXPECT_EQ(outcome.code, 1);
  EXPECT_TRUE(contains(outcome.log, "update failed: 完整安装包 SHA256 校验失败")) << outcome.log;
  EXPECT_EQ(scene.install_digest(), before);
  EXPECT_FALSE(fs::exists(scene.update_root / "backup")) << "no backup was begun";
  EXPECT_TRUE(outcome.started.empty());
}

// --- The user's own files in the installation folder ------------------------

// What a user may keep beside the program: none of it came with the install.
const std::vector<FileSpec> kUsersOwnFiles = {
    {"adb.exe", "the user's adb", 0755}, {"crash.log", "old crash"},
    {"startup_debug.log", "trace"},      {"config.json.bad-20261201-101010", "damaged settings"},
    {"mine/notes.txt", "notes"},         {"assets/templates/mine.png", "own template"},
};

TEST(Updater, WithItsListAnUpdateRemovesOnlyWhatTheInstallPutThere) {
  Scene scene;
  write_tree(scene.install, kUsersOwnFiles);
  fs::create_directories(scene.install / "empty-own");
  std::string list;
  for (const FileSpec& file : old_installation())
    list += file.path + "\n";
  list += "lib/libq.so.1\n";
  std::ofstream(scene.install / "installed-files.txt", std::ios::binary) << list;
  scene.write_package(package_of(new_package_files()));

  const Outcome outcome = scene.run(scene.arguments());
  ASSERT_EQ(outcome.code, 0) << outcome.log;
  for (const FileSpec& file : kUsersOwnFiles)
    EXPECT_EQ(read_file(scene.install / fs::u8path(file.path)), file.content) << file.path;
  EXPECT_TRUE(fs::is_directory(scene.install / "empty-own"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(scene.install / "lib"))) << "listed, and emptied";
  EXPECT_EQ(read_file(scene.install / "readme.txt"), "new readme");
  for (const char* left :
       {"adb.exe", "crash.log", "startup_debug.log", "config.json.bad-20261201-101010", "mine",
        "empty-own", "assets/templates/mine.png"})
    EXPECT_TRUE(contains(outcome.log, std::string("left in place: ") + left + "\n")) << left << "\n"
                                                                                     << outcome.log;
  EXPECT_FALSE(contains(outcome.log, "left in place: assets/templates/jjc_ready.png"));
  // The new list names what this update put there, and only that.
  const std::string written = read_file(scene.install / "installed-files.txt");
  EXPECT_TRUE(contains(written, "assets/templates/added.png\n"));
  EXPECT_FALSE(contains(written, "adb.exe"));
  EXPECT_FALSE(contains(written, "mine"));
}

TEST(Updater, WithoutAListLogsAndDamagedSettingsStillStay) {
  Scene scene;  // an installation from before the list
  write_tree(scene.install, kUsersOwnFiles);
  scene.write_package(package_of(new_package_files()));

  const Outcome outcome = scene.run(scene.arguments());
  ASSERT_EQ(outcome.code, 0) << outcome.log;
  EXPECT_EQ(read_file(scene.install / "crash.log"), "old crash");
  EXPECT_EQ(read_file(scene.install / "startup_debug.log"), "trace");
  EXPECT_EQ(read_file(scene.install / "config.json.bad-20261201-101010"), "damaged settings");
  EXPECT_TRUE(contains(outcome.log, "left in place: crash.log\n")) << outcome.log;
  // The rest goes, as it always did without a list.
  EXPECT_FALSE(fs::exists(scene.install / "adb.exe"));
  EXPECT_FALSE(fs::exists(scene.install / "mine"));
  EXPECT_TRUE(fs::exists(scene.install / "installed-files.txt"));
}

// --- Names matched as Windows matches them ------------------------------------

TEST(Updater, KeptNamesMatchWithoutCaseUnderWindowsRules) {
  Scene scene;
  std::vector<FileSpec> files = new_package_files();
  files.push_back({"Config.json", "{\"package\": \"overwrites\"}"});
  files.push_back({"CONFIG.JSON", "{\"package\": \"overwrites\"}"});
  scene.write_package(package_of(files));

  FaultInjectingOps ops;
  Outcome outcome = scene.run_with(
      scene.arguments(), ops, [](std::int64_t, int) { return true; }, kDefaultWaitMilliseconds,
      NameRules{true});

  ASSERT_EQ(outcome.code, 0) << outcome.log;
  // By listing, not by lookup: Windows would find "Config.json" as the
  // user's file whatever its case.
  std::vector<std::string> config_names;
  for (const auto& entry : fs::directory_iterator(scene.install))
    if (same_name(entry.path().filename().u8string(), "config.json", NameRules{true}))
      config_names.push_back(entry.path().filename().u8string());
  EXPECT_EQ(config_names, std::vector<std::string>{"config.json"});
  EXPECT_EQ(read_file(scene.install / "config.json"), "{\"user\": true}");
}

TEST(Updater, WindowsRulesKeepDataFoldersWhateverTheirCase) {
  Scene scene;
  fs::rename(scene.install / "logs", scene.install / "Logs");
  scene.write_package(package_of(new_package_files()));
  FaultInjectingOps ops;
  Outcome outcome = scene.run_with(
      scene.arguments(), ops, [](std::int64_t, int) { return true; }, kDefaultWaitMilliseconds,
      NameRules{true});
  ASSERT_EQ(outcome.code, 0) << outcome.log;
  EXPECT_EQ(read_file(scene.install / "Logs" / "keep.log"), "kept log");
}

TEST(Updater, CaseSensitiveRulesTreatOtherCasesAsOtherFiles) {
  if (platform_name_rules().ignore_case)
    GTEST_SKIP() << "two names that differ in case are one file here";
  Scene scene;
  std::vector<FileSpec> files = new_package_files();
  files.push_back({"Config.json", "package file"});
  scene.write_package(package_of(files));
  ASSERT_EQ(scene.run(scene.arguments()).code, 0);
  EXPECT_EQ(read_file(scene.install / "config.json"), "{\"user\": true}");
  EXPECT_EQ(read_file(scene.install / "Config.json"), "package file");
}

}  // namespace
}  // namespace quillet::updater::testing
