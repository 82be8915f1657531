// The installation folder is checked before anything is changed: the updater
// empties the folder it is given.
#include <gtest/gtest.h>

#include <fstream>

#include "core/install_check.h"
#include "support/scene.h"
#include "support/tree_digest.h"

namespace quillet::updater::testing {
namespace {

struct WrongFolderCase {
  const char* label;
  // Points the arguments at a folder that must not be replaced; returns the
  // folder whose contents must stay as they are.
  std::function<fs::path(Scene&, Arguments&)> aim;
  std::string reason;
};

class WrongFolder : public ::testing::TestWithParam<WrongFolderCase> {};

TEST_P(WrongFolder, IsRefusedBeforeAnyChange) {
  Scene scene;
  scene.write_package(package_of(new_package_files()));
  Arguments arguments = scene.arguments();
  const fs::path guarded = GetParam().aim(scene, arguments);
  const std::string before = tree_digest(guarded);

  Outcome outcome = scene.run(arguments);

  EXPECT_EQ(outcome.code, 1);
  EXPECT_TRUE(outcome.operations.empty()) << "not one file operation";
  EXPECT_TRUE(outcome.started.empty());
  fs::remove(scene.update_root / "updater.log");  // the one file the updater may write
  EXPECT_EQ(tree_digest(guarded), before);
  EXPECT_NE(outcome.log.find("update failed: 安装目录无效（" + GetParam().reason),
            std::string::npos)
      << outcome.log;
}

// Gives `folder` what an installation has, so that only the case's own
// reason applies.
void dress_as_installation(const fs::path& folder) {
  write_tree(folder, {{"Quillet.exe", "main", 0755}, {"assets/a.png", "a"}});
}

INSTANTIATE_TEST_SUITE_P(
    Folders, WrongFolder,
    ::testing::Values(
        WrongFolderCase{"DownloadFolderWithoutTheExecutable",
                        [](Scene& scene, Arguments& arguments) {
                          fs::path downloads = scene.root / "Downloads";
                          write_tree(downloads, {{"holiday.jpg", "photo"}, {"assets/x", "x"}});
                          arguments.install_dir = downloads.u8string();
                          return downloads;
                        },
                        "缺少主程序 Quillet.exe"},
        WrongFolderCase{"WithoutAssets",
                        [](Scene& scene, Arguments& arguments) {
                          fs::path folder = scene.root / "Desktop";
                          write_tree(folder, {{"Quillet.exe", "main", 0755}, {"notes.txt", "n"}});
                          arguments.install_dir = folder.u8string();
                          return folder;
                        },
                        "缺少 assets 文件夹"},
        WrongFolderCase{"TheHomeFolder",
                        [](Scene& scene, Arguments& arguments) {
                          dress_as_installation(scene.home);
                          arguments.install_dir = scene.home.u8string();
                          return scene.home;
                        },
                        "是用户主目录"},
        WrongFolderCase{"HoldingTheUpdateRoot",
                        [](Scene& scene, Arguments& arguments) {
                          dress_as_installation(scene.root);
                          arguments.install_dir = scene.root.u8string();
                          return scene.root;
                        },
                        "包含更新目录"},
        WrongFolderCase{"HoldingThePackage",
                        [](Scene& scene, Arguments& arguments) {
                          fs::path inside = scene.install / "package.zip";
                          fs::copy_file(scene.package, inside);
                          arguments.package = inside.u8string();
                          return scene.install;
                        },
                        "包含更新包"},
        WrongFolderCase{"ReachedThroughDotDot",
                        [](Scene& scene, Arguments& arguments) {
                          dress_as_installation(scene.home);
                          arguments.install_dir = (scene.install / ".." / "home").u8string();
                          return scene.home;
                        },
                        "是用户主目录"},
        WrongFolderCase{"TheFileSystemRoot",
                        [](Scene& scene, Arguments& arguments) {
                          arguments.install_dir = "/";
                          return scene.install;
                        },
                        "是文件系统的根目录"},
        WrongFolderCase{"AnExecutableNameWithAPath",
                        [](Scene& scene, Arguments& arguments) {
                          arguments.exe = "../Quillet/Quillet.exe";
                          return scene.install;
                        },
                        "主程序名不是文件名"}),
    [](const auto& test) { return std::string(test.param.label); });

TEST(PathWithin, ComparesWholeComponents) {
  NameRules exact{false}, windows{true};
  EXPECT_TRUE(path_within("/a/b/c", "/a/b", exact));
  EXPECT_TRUE(path_within("/a/b", "/a/b", exact));
  EXPECT_TRUE(path_within("/a/b", "/a/b/", exact));
  EXPECT_FALSE(path_within("/a/bc", "/a/b", exact));
  EXPECT_FALSE(path_within("/a", "/a/b", exact));
  EXPECT_FALSE(path_within("/A/B/c", "/a/b", exact));
  EXPECT_TRUE(path_within("/A/B/c", "/a/b", windows));
}

}  // namespace
}  // namespace quillet::updater::testing
