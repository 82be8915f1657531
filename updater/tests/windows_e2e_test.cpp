// The built QLTUpdater.exe on Windows, copied alone into an empty folder as
// the main program hands it over, against a fixture installation in a
// profile folder named with Chinese characters. The main program is a real
// process (support/stand_in_main.cpp).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/sha256.h"
#include "support/package_builder.h"
#include "support/tree_digest.h"

namespace quillet::updater::testing {
namespace {

namespace fs = std::filesystem;

fs::path own_folder() {
  wchar_t self[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  return fs::path(std::wstring(self, length)).parent_path();
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// A started process; ended and closed with the object.
struct Process {
  HANDLE handle = nullptr;
  DWORD id = 0;
  ~Process() {
    if (handle) {
      TerminateProcess(handle, 1);
      CloseHandle(handle);
    }
  }
  // The exit code once it ends within `milliseconds`, else -1.
  long exit_code_within(DWORD milliseconds) const {
    if (WaitForSingleObject(handle, milliseconds) != WAIT_OBJECT_0)
      return -1;
    DWORD code = 0;
    GetExitCodeProcess(handle, &code);
    return static_cast<long>(code);
  }
};

std::wstring quoted(const fs::path& path) {
  return L"\"" + path.wstring() + L"\"";
}

bool start(const fs::path& program, std::wstring arguments, const fs::path& folder,
           Process& process) {
  std::wstring command_line = quoted(program) + L" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                      CREATE_NO_WINDOW, nullptr, folder.c_str(), &startup, &started))
    return false;
  CloseHandle(started.hThread);
  process.handle = started.hProcess;
  process.id = started.dwProcessId;
  return true;
}

class WindowsUpdater : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() /
           fs::u8path(std::string("qlt-张三-") +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    install = root / "Quillet";
    appdata = root / "AppData" / "Local";
    package = appdata / "QLT" / "updates" / "4.1" / "package.zip";
    marker = root / fs::u8path("已启动.txt");
    fs::create_directories(package.parent_path());

    // The updater alone in an empty folder, as the hand-over copies it.
    updater_folder = root / "copy";
    fs::create_directories(updater_folder);
    fs::copy_file(own_folder().parent_path() / "QLTUpdater.exe", updater_folder / "QLTUpdater.exe");
    stand_in = own_folder() / "qlt_stand_in_main.exe";

    fs::create_directories(install);
    fs::copy_file(stand_in, install / "Quillet.exe");
    write_file(install / "version.txt", "old");
    write_file(install / "old-only.dll", "old");
    write_file(install / "assets" / "templates" / "jjc_ready.png", "old-png");
    // The user's data, in the case a user's own tools may have left it.
    write_file(install / "Config.JSON", "{\"user\": true}");
    write_file(install / "LOGS" / "app.log", "old log");

    _wputenv_s(L"LOCALAPPDATA", appdata.c_str());
    _wputenv_s(L"QLT_TEST_MARKER", marker.c_str());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  // The new version: its own config.json, which must never be copied.
  PackageBuilder new_package() const {
    PackageBuilder builder;
    builder.file("Quillet-4.1/Quillet.exe", read_file(stand_in))
        .file("Quillet-4.1/version.txt", "new")
        .file("Quillet-4.1/assets/templates/jjc_ready.png", "new-png")
        .file("Quillet-4.1/config.json", "{\"defaults\": true}")
        .file("Quillet-4.1/logs/shipped.log", "shipped log")
        .file("Quillet-4.1/资源/说明.txt", "中文");
    return builder;
  }

  std::wstring arguments(DWORD main_pid) const {
    return L"--pid " + std::to_wstring(main_pid) + L" --install-dir " + quoted(install) +
           L" --package " + quoted(package) + L" --exe Quillet.exe --version 4.1" + digest;
  }

  // Runs the copied updater to its end; its exit code.
  long run_updater(DWORD main_pid) {
    Process updater;
    if (!start(updater_folder / "QLTUpdater.exe", arguments(main_pid), updater_folder, updater))
      return -2;
    return updater.exit_code_within(60 * 1000);
  }

  // The first line of the marker the started program writes: "old" or "new".
  std::string started_version() {
    for (int waited = 0; waited < 20000 && !fs::exists(marker); waited += 20)
      Sleep(20);
    const std::string text = read_file(marker);
    return text.substr(0, text.find('\n'));
  }

  std::string log() const { return read_file(appdata / "QLT" / "updates" / "updater.log"); }

  // " --sha256 DIGEST" of the package as written now.
  void check_the_digest() {
    const std::string bytes = read_file(package);
    Sha256 hash;
    hash.update(bytes.data(), bytes.size());
    const std::string hex = hash.hex_digest();
    digest = L" --sha256 " + std::wstring(hex.begin(), hex.end());
  }

  fs::path root, install, appdata, package, marker, updater_folder, stand_in;
  std::wstring digest;
};

TEST_F(WindowsUpdater, WaitsForTheRunningProgramReplacesTheInstallationAndStartsTheNewOne) {
  ASSERT_TRUE(new_package().write(package));
  check_the_digest();
  Process main_program;
  ASSERT_TRUE(start(stand_in, L"wait", root, main_program));
  Process updater;
  ASSERT_TRUE(start(updater_folder / "QLTUpdater.exe", arguments(main_program.id), updater_folder,
                    updater));

  // While the program runs the updater waits and changes nothing.
  EXPECT_EQ(updater.exit_code_within(500), -1) << "the updater is still waiting";
  EXPECT_EQ(read_file(install / "old-only.dll"), "old");
  TerminateProcess(main_program.handle, 0);

  ASSERT_EQ(updater.exit_code_within(60 * 1000), 0) << log();
  EXPECT_EQ(started_version(), "new") << log();
  const std::string marker_text = read_file(marker);
  EXPECT_TRUE(fs::equivalent(
      fs::u8path(marker_text.substr(marker_text.find('\n') + 1,
                                    marker_text.rfind('\n') - marker_text.find('\n') - 1)),
      install))
      << marker_text;

  EXPECT_EQ(read_file(install / "assets" / "templates" / "jjc_ready.png"), "new-png");
  EXPECT_EQ(read_file(install / fs::u8path("资源/说明.txt")), "中文");
  EXPECT_FALSE(fs::exists(install / "old-only.dll"));
  // The user's files stay whatever their case; the package's copies do not land.
  EXPECT_EQ(read_file(install / "config.json"), "{\"user\": true}");
  EXPECT_EQ(read_file(install / "logs" / "app.log"), "old log");
  EXPECT_EQ(read_file(install / "LOGS" / "shipped.log"), "shipped log") << "data folders merge";
  std::vector<std::string> top;
  for (const auto& entry : fs::directory_iterator(install))
    top.push_back(entry.path().filename().u8string());
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"Config.JSON", "LOGS", "Quillet.exe", "assets",
                                           "installed-files.txt", "version.txt", "资源"}));
  EXPECT_FALSE(fs::exists(package));
}

TEST_F(WindowsUpdater, RefusesWhileAFileItWouldRemoveIsHeldOpen) {
  ASSERT_TRUE(new_package().write(package));
  const std::string before = tree_digest(install);
  HANDLE held = CreateFileW((install / "old-only.dll").c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const long code = run_updater(0);
  CloseHandle(held);
  EXPECT_NE(code, 0);
  EXPECT_NE(log().find("文件被占用"), std::string::npos) << log();
  EXPECT_EQ(tree_digest(install), before) << "nothing was touched";
}

// A running adb server holds its adb.exe open; the user's own, unlisted, it
// is never removed and so does not stop the update.
TEST_F(WindowsUpdater, AUsersFileHeldOpenDoesNotStopTheUpdate) {
  ASSERT_TRUE(new_package().write(package));
  write_file(install / "adb.exe", "the user's adb");
  write_file(install / "installed-files.txt",
             "Quillet.exe\nversion.txt\nold-only.dll\nassets/templates/jjc_ready.png\n");
  // As a running program's file is held: readable, never deletable.
  HANDLE held = CreateFileW((install / "adb.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const long code = run_updater(0);
  CloseHandle(held);
  EXPECT_EQ(code, 0) << log();
  EXPECT_EQ(read_file(install / "adb.exe"), "the user's adb");
  EXPECT_FALSE(fs::exists(install / "old-only.dll"));
  EXPECT_NE(log().find("left in place: adb.exe"), std::string::npos) << log();
}

TEST_F(WindowsUpdater, RefusesDeviceAndShortNameMembers) {
  const std::string before = tree_digest(install);
  for (const char* member : {"Quillet-4.1/CONFIG~1.JSO", "Quillet-4.1/nul.txt",
                             "Quillet-4.1/assets/COM1", "Quillet-4.1/Aux.png"}) {
    SCOPED_TRACE(member);
    ASSERT_TRUE(new_package().file(member, "{\"package\": \"overwrites\"}").write(package));
    EXPECT_NE(run_updater(0), 0) << log();
    EXPECT_EQ(tree_digest(install), before) << log();
    EXPECT_EQ(read_file(install / "config.json"), "{\"user\": true}");
  }
}

TEST_F(WindowsUpdater, APackageWithoutTheProgramRollsBackAndStartsTheOldOne) {
  PackageBuilder builder;
  builder.file("assets/templates/jjc_ready.png", "new-png");
  ASSERT_TRUE(builder.write(package));
  EXPECT_EQ(run_updater(0), 1);
  EXPECT_EQ(started_version(), "old") << log();
  EXPECT_EQ(read_file(install / "old-only.dll"), "old");
  EXPECT_EQ(read_file(install / "assets" / "templates" / "jjc_ready.png"), "old-png");
  EXPECT_NE(log().find("restoring backup"), std::string::npos) << log();
}

}  // namespace
}  // namespace quillet::updater::testing
