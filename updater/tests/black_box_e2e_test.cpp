// The built QLTUpdater program against a fixture installation whose main
// program is a shell script named as the executable.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "support/package_builder.h"
#include "support/processes.h"
#include "support/scene.h"

namespace quillet::updater::testing {
namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class BlackBox : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("qlt-blackbox-" + std::to_string(getpid()));
    fs::remove_all(root);
    install = root / "Quillet";
    appdata = root / "AppData" / "Local";
    package = appdata / "QLT" / "updates" / "4.1" / "package.zip";
    marker = root / "restart-marker";
    write_script(install / "Quillet.exe", marker_script(marker, "old"));
    write_tree(install, {{"assets/templates/jjc_ready.png", "old-png"},
                         {"old-only.dll", "old"},
                         {"config.json", "{\"user\": true}"},
                         {"logs/app.log", "old log"},
                         {"runs/ninja_fragments.sqlite3", "records"},
                         {"user_templates/jjc/jjc_ready.png", kUserTemplateBytes}});
    fs::create_directories(package.parent_path());
    fs::create_directories(root / "home");
  }
  void TearDown() override { fs::remove_all(root); }

  // The package of the new version: a top folder whose stand-in main program
  // writes "new" into the marker.
  PackageBuilder new_package() const {
    PackageBuilder builder;
    builder.file("Quillet-4.1/Quillet.exe", marker_script(marker, "new"), 0755)
        .file("Quillet-4.1/assets/templates/jjc_ready.png", "new-png")
        .file("Quillet-4.1/config.json", "{\"defaults\": true}")
        .file("Quillet-4.1/资源/说明.txt", "中文");
    return builder;
  }

  // Runs the program with the main program's arguments and the fixture's
  // environment; returns its exit status.
  int run_updater(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {QLT_UPDATER_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid =
        spawn(argv, {"LOCALAPPDATA=" + appdata.string(), "HOME=" + (root / "home").string()});
    return pid > 0 ? wait_exit_status(pid) : -1;
  }

  std::vector<std::string> handover_arguments(pid_t main_pid) const {
    return {"--pid",         std::to_string(main_pid),
            "--install-dir", install.string(),
            "--package",     package.string(),
            "--exe",         "Quillet.exe",
            "--version",     "4.1"};
  }

  std::string log() const { return read_file(appdata / "QLT" / "updates" / "updater.log"); }

  fs::path root, install, appdata, package, marker;
};

TEST_F(BlackBox, WaitsForTheMainProgramReplacesTheInstallationAndRestartsIt) {
  ASSERT_TRUE(new_package().write(package));
  BlockedChild main_program = start_blocked_child();
  ASSERT_GT(main_program.pid, 0);

  std::vector<std::string> argv = {QLT_UPDATER_PATH};
  for (const std::string& arg : handover_arguments(main_program.pid))
    argv.push_back(arg);
  pid_t updater =
      spawn(argv, {"LOCALAPPDATA=" + appdata.string(), "HOME=" + (root / "home").string()});
  ASSERT_GT(updater, 0);

  // While the main program runs, the updater waits and changes nothing.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(waitpid(updater, nullptr, WNOHANG), 0) << "the updater is still waiting";
  EXPECT_EQ(read_file(install / "old-only.dll"), "old");
  // The main program ends; it stays an unreaped zombie of this test, which
  // the updater must see as ended.
  close(main_program.stdin_writer);

  EXPECT_EQ(wait_exit_status(updater), 0) << log();
  ASSERT_TRUE(wait_for_file(marker, std::chrono::seconds(10))) << log();
  std::ifstream in(marker);
  std::string tag, directory, pid, session;
  std::getline(in, tag);
  std::getline(in, directory);
  std::getline(in, pid);
  std::getline(in, session);
  EXPECT_EQ(tag, "new") << "the new stand-in was started";
  EXPECT_EQ(fs::path(directory), fs::canonical(install));
  EXPECT_EQ(pid, session) << "started in a session of its own";

  EXPECT_EQ(read_file(install / "assets/templates/jjc_ready.png"), "new-png");
  EXPECT_EQ(read_file(install / fs::u8path("资源/说明.txt")), "中文");
  EXPECT_FALSE(fs::exists(install / "old-only.dll"));
  EXPECT_EQ(read_file(install / "config.json"), "{\"user\": true}");
  EXPECT_EQ(read_file(install / "logs/app.log"), "old log");
  EXPECT_EQ(read_file(install / "runs/ninja_fragments.sqlite3"), "records");
  EXPECT_EQ(read_file(install / "user_templates/jjc/jjc_ready.png"), kUserTemplateBytes);
  EXPECT_FALSE(fs::exists(package));
  EXPECT_NE(log().find("update complete, restarting"), std::string::npos) << log();
  waitpid(main_program.pid, nullptr, 0);
}

TEST_F(BlackBox, APackageWithoutTheProgramRestoresAndRestartsTheOldOne) {
  PackageBuilder builder;
  builder.file("assets/templates/jjc_ready.png", "new-png");
  ASSERT_TRUE(builder.write(package));

  EXPECT_EQ(run_updater(handover_arguments(0)), 1);
  ASSERT_TRUE(wait_for_file(marker, std::chrono::seconds(10))) << log();
  EXPECT_EQ(read_file(marker).substr(0, 4), "old\n");
  EXPECT_EQ(read_file(install / "old-only.dll"), "old");
  EXPECT_EQ(read_file(install / "assets/templates/jjc_ready.png"), "old-png");
  EXPECT_NE(log().find("update failed: 更新包中缺少主程序"), std::string::npos) << log();
  EXPECT_NE(log().find("restoring backup"), std::string::npos) << log();
}

TEST_F(BlackBox, AUsageErrorExitsWithTwoBeforeAnythingIsLogged) {
  ASSERT_TRUE(new_package().write(package));
  EXPECT_EQ(run_updater({"--install-dir", install.string(), "--package", package.string()}), 2);
  EXPECT_EQ(run_updater({"--pid", "x1", "--install-dir", install.string(), "--package",
                         package.string(), "--exe", "Quillet.exe"}),
            2);
  EXPECT_FALSE(fs::exists(appdata / "QLT" / "updates" / "updater.log"));
  EXPECT_EQ(read_file(install / "old-only.dll"), "old");
}

}  // namespace
}  // namespace quillet::updater::testing
