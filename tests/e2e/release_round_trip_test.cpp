// From one release to the next as a user lives it: release A (4.0.0)
// installed from its own package, with the user's settings, records, logs
// and files in it; release B (4.0.1) cut by scripts/package.sh and served in
// parts from a loopback HTTPS server; the window checks, downloads, verifies
// and hands over to A's own QLTUpdater, which installs B and starts it.
// Then the same with a part corrupted on the server and with the package
// swapped after its download: both refused, A untouched and still starting.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

#include "support/file_bytes.h"
#include "support/https_test_server.h"
#include "support/processes.h"
#include "support/test_certificates.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using testing::HttpsTestServer;
using testing::read_file;
using namespace updater::testing;

void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

// Every file of a folder with its contents' digest.
std::map<std::string, std::string> tree(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file())
      continue;
    files[fs::relative(entry.path(), folder).string()] =
        testing::sha256_hex(read_file(entry.path()));
  }
  return files;
}

// The processes running `program`.
std::vector<pid_t> running(const fs::path& program) {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::error_code error;
    const fs::path exe = fs::read_symlink(entry.path() / "exe", error);
    if (!error && exe == program)
      found.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return found;
}

// Waits until the program's start-up trace names `version`, then ends it.
bool starts_as(const fs::path& install, const std::string& version) {
  const fs::path trace = install / "startup_debug.log";
  bool seen = false;
  for (int i = 0; i < 600 && !seen; ++i) {
    seen = read_file(trace).find("version " + version + "\n") != std::string::npos;
    if (!seen)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (pid_t pid : running(fs::canonical(install / "quillet")))
    kill(pid, SIGTERM);
  return seen;
}

// Waits until `file` holds `text`.
bool wait_for_text(const fs::path& file, const std::string& text) {
  for (int i = 0; i < 600; ++i) {
    if (read_file(file).find(text) != std::string::npos)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

struct Release {
  fs::path dist;
  std::string zip;  // the whole package's file name
};

// scripts/package.sh VERSION into `dist`.
Release package(const std::string& version, const fs::path& dist, const std::string& extra) {
  const std::string command = "QUILLET_BUILD_DIR=" + quoted(QUILLET_BINARY_DIR) +
                              " QUILLET_DIST_DIR=" + quoted(dist) + " bash " +
                              quoted(fs::path(QUILLET_SOURCE_DIR) / "scripts" / "package.sh") +
                              " " + version + " " + extra + " >/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  for (const auto& entry : fs::directory_iterator(dist)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".zip") != std::string::npos)
      return {dist, name.substr(0, name.find(".zip") + 4)};
  }
  ADD_FAILURE() << "no package in " << dist;
  return {dist, ""};
}

class ReleaseRoundTrip : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ =
        new fs::path(fs::temp_directory_path() / ("qlt-release-e2e-" + std::to_string(getpid())));
    fs::remove_all(*root_);
    server_ = new HttpsTestServer();
    a_ = new Release(package("4.0.0", *root_ / "dist-a", ""));
    b_ = new Release(package("4.0.1", *root_ / "dist-b",
                             "--parts 4 --base-url " + server_->url("/releases/4.0.1")));
    write_file(*root_ / "ca.pem", testing::TestCertificates::get().authority);
  }
  static void TearDownTestSuite() {
    delete server_;
    fs::remove_all(*root_);
    delete a_;
    delete b_;
    delete root_;
  }

  void SetUp() override {
    work_ = *root_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    install_ = work_ / "Quillet";
    fs::create_directories(work_ / "home");
    // Release A, unpacked as a user unpacks it.
    const std::string unzip = "unzip -q " + quoted(a_->dist / a_->zip) + " -d " + quoted(work_) +
                              " && mv " + quoted(work_ / "Quillet-4.0.0") + " " + quoted(install_);
    ASSERT_EQ(std::system(unzip.c_str()), 0);
    // What the user keeps in it.
    write_file(install_ / "config.json",
               "{\n    \"adb_path\": \"adb\",\n    \"arena_max_matches\": 25,\n"
               "    \"yabiao_password\": \"enc:djEAAAAAb3BhcXVl\"\n}\n");
    write_file(install_ / "runs" / "ninja_fragments.sqlite3",
               std::string("SQLite format 3\0", 16) + std::string(4080, '\x01'));
    write_file(install_ / "crash.log", "2026-12-01 10:00:00 crash\n");
    write_file(install_ / "我的笔记.txt", "the user's own\n");
    write_file(install_ / "mine" / "notes.txt", "a folder of the user's own\n");
    before_ = tree(install_);
    // Every part and the manifest of B, as a release host serves them.
    for (const auto& entry : fs::directory_iterator(b_->dist)) {
      const std::string name = entry.path().filename().string();
      if (name != "update.json")
        server_->serve("/releases/4.0.1/" + name, read_file(entry.path()));
    }
    server_->serve("/m/update.json", read_file(b_->dist / "update.json"), "application/json");
  }

  void TearDown() override {
    for (pid_t pid : running(fs::weakly_canonical(install_ / "quillet")))
      kill(pid, SIGTERM);
  }

  fs::path update_root() const { return work_ / "AppData" / "Local" / "QLT" / "updates"; }

  // The window of A against the loopback manifest: its exit status, and in
  // `messages` what it told the user.
  int run_window(std::string* messages, const std::vector<std::string>& environment = {}) {
    const fs::path said = work_ / "window-messages.txt";
    std::vector<std::string> env = {"LOCALAPPDATA=" + (work_ / "AppData" / "Local").string(),
                                    "HOME=" + (work_ / "home").string(),
                                    "QT_QPA_PLATFORM=offscreen"};
    env.insert(env.end(), environment.begin(), environment.end());
    const pid_t window =
        spawn({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>" + quoted(said), QUILLET_UPDATE_WINDOW_PATH,
               server_->url("/m/update.json"), (*root_ / "ca.pem").string(),
               (install_ / "quillet").string(), update_root().string(), install_.string()},
              env);
    EXPECT_GT(window, 0);
    const int status = wait_exit_status(window);
    *messages = read_file(said);
    return status;
  }

  // The parts of B as the manifest lists them.
  std::vector<std::string> parts() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(b_->dist)) {
      const std::string name = entry.path().filename().string();
      if (name.size() > 4 && name.find(".zip.") != std::string::npos)
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // A unchanged, file for file, and it still starts as itself.
  void expect_a_untouched() {
    EXPECT_EQ(tree(install_), before_);
    const pid_t a =
        spawn({(install_ / "quillet").string()},
              {"HOME=" + (work_ / "home").string(), "QT_QPA_PLATFORM=offscreen", "QLT_OFFLINE=1",
               "QLT_HOME_OFFLINE=1", "QLT_SKIP_UPDATE_CHECK=1", "QLT_STARTUP_DEBUG=1"});
    ASSERT_GT(a, 0);
    EXPECT_TRUE(starts_as(install_, "v4.0.0"));
    wait_exit_status(a);
  }

  static fs::path* root_;
  static HttpsTestServer* server_;
  static Release* a_;
  static Release* b_;
  fs::path work_, install_;
  std::map<std::string, std::string> before_;
};

fs::path* ReleaseRoundTrip::root_ = nullptr;
HttpsTestServer* ReleaseRoundTrip::server_ = nullptr;
Release* ReleaseRoundTrip::a_ = nullptr;
Release* ReleaseRoundTrip::b_ = nullptr;

TEST_F(ReleaseRoundTrip, UpdatesAToBAndKeepsEveryFileOfTheUser) {
  ASSERT_GE(parts().size(), 2u);
  std::string messages;
  ASSERT_EQ(run_window(&messages), 0) << messages;
  ASSERT_TRUE(starts_as(install_, "v4.0.1")) << read_file(update_root() / "updater.log");

  EXPECT_EQ(read_file(install_ / "version.txt"), "v4.0.1\n");
  for (const char* kept : {"config.json", "runs/ninja_fragments.sqlite3", "crash.log",
                           "我的笔记.txt", "mine/notes.txt"})
    EXPECT_EQ(tree(install_)[kept], before_[kept]) << kept;
  const std::string log = read_file(update_root() / "updater.log");
  EXPECT_NE(log.find("left in place: mine"), std::string::npos) << log;
  // The backup holds A as it was: every file A's install put there.
  int backups = 0;
  for (const auto& entry : fs::directory_iterator(update_root() / "backup")) {
    ++backups;
    const auto backup = tree(entry.path());
    std::istringstream listed(read_file(entry.path() / "installed-files.txt"));
    int files = 0;
    for (std::string name; std::getline(listed, name); ++files)
      EXPECT_EQ(backup.count(name) ? backup.at(name) : "missing", before_[name]) << name;
    EXPECT_GT(files, 10);
    EXPECT_EQ(read_file(entry.path() / "version.txt"), "v4.0.0\n");
  }
  EXPECT_EQ(backups, 1);
}

TEST_F(ReleaseRoundTrip, ACorruptedPartIsRefusedAndALeftAsItWas) {
  const std::vector<std::string> names = parts();
  ASSERT_GE(names.size(), 2u);
  std::string broken = read_file(b_->dist / names[1]);
  broken[broken.size() / 2] ^= 0x5a;
  server_->serve("/releases/4.0.1/" + names[1], broken);
  std::string messages;
  EXPECT_EQ(run_window(&messages), 4);
  EXPECT_NE(messages.find("第 2 个分卷 SHA256 校验失败"), std::string::npos) << messages;
  EXPECT_FALSE(fs::exists(update_root() / "updater.log"));
  expect_a_untouched();
}

TEST_F(ReleaseRoundTrip, APackageSwappedAfterItsDownloadIsRefusedByTheUpdater) {
  std::string messages;
  EXPECT_EQ(run_window(&messages, {"QUILLET_SWAP_PACKAGE=" + (a_->dist / a_->zip).string()}), 0)
      << messages;
  EXPECT_TRUE(
      wait_for_text(update_root() / "updater.log", "update failed: 完整安装包 SHA256 校验失败"))
      << read_file(update_root() / "updater.log");
  expect_a_untouched();
}

}  // namespace
}  // namespace quillet

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
