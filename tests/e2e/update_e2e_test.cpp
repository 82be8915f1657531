// The whole update in real processes: the window (offscreen, a process of
// its own) checks a loopback manifest, downloads and verifies a two-part
// package, starts the real updater on a fixture installation and quits; the
// updater replaces the installation and starts the stand-in new version,
// which writes its marker.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <fstream>
#include <iterator>

#include "support/file_bytes.h"
#include "support/https_test_server.h"
#include "support/package_builder.h"
#include "support/processes.h"
#include "support/test_certificates.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using testing::HttpsTestServer;
using testing::read_file;
using testing::sha256_hex;
using namespace updater::testing;

TEST(UpdateEndToEnd, TheWindowDownloadsVerifiesAndHandsOverToTheRealUpdater) {
  const fs::path root = fs::temp_directory_path() / ("qlt-update-e2e-" + std::to_string(getpid()));
  fs::remove_all(root);
  const fs::path install = root / "Quillet";
  const fs::path appdata = root / "AppData" / "Local";
  const fs::path update_root = appdata / "QLT" / "updates";
  const fs::path marker = root / "marker";
  fs::create_directories(install / "assets");
  fs::create_directories(root / "home");
  fs::create_directories(root / "work");
  write_script(install / "Quillet.exe", marker_script(marker, "old"));
  std::ofstream(install / "config.json") << "{\"user\": true}";
  fs::copy_file(QLT_UPDATER_PATH, install / "QLTUpdater");

  // The new version: its main program writes "new" into the marker.
  PackageBuilder builder;
  builder.file("Quillet.exe", marker_script(marker, "new"), 0755)
      .file("assets/templates/jjc_ready.png", std::string(200000, 'p'))
      .file("QLTUpdater", read_file(QLT_UPDATER_PATH), 0755);
  ASSERT_TRUE(builder.write(root / "built.zip"));
  const std::string package = read_file(root / "built.zip");
  const std::string first = package.substr(0, package.size() / 2);
  const std::string second = package.substr(package.size() / 2);

  HttpsTestServer server;
  server.serve("/parts/1", first);
  server.serve("/parts/2", second);
  server.serve("/m/update.json",
               R"({"version": "v4.1", "sha256": ")" + sha256_hex(package) + R"(", "size": )" +
                   std::to_string(package.size()) + R"(, "package_parts": [{"url": ")" +
                   server.url("/parts/1") + R"(", "sha256": ")" + sha256_hex(first) +
                   R"(", "size": )" + std::to_string(first.size()) + R"(}, {"url": ")" +
                   server.url("/parts/2") + R"(", "sha256": ")" + sha256_hex(second) + R"("}]})",
               "application/json");
  std::ofstream(root / "ca.pem") << testing::TestCertificates::get().authority;

  const pid_t window =
      spawn({QUILLET_UPDATE_WINDOW_PATH, server.url("/m/update.json"), (root / "ca.pem").string(),
             (install / "Quillet.exe").string(), update_root.string(), (root / "work").string()},
            {"LOCALAPPDATA=" + appdata.string(), "HOME=" + (root / "home").string(),
             "QT_QPA_PLATFORM=offscreen"});
  ASSERT_GT(window, 0);
  EXPECT_EQ(wait_exit_status(window), 0);

  ASSERT_TRUE(wait_for_file(marker, std::chrono::seconds(60)))
      << read_file(update_root / "updater.log");
  EXPECT_EQ(read_file(marker).substr(0, 4), "new\n");
  EXPECT_EQ(read_file(install / "config.json"), "{\"user\": true}");
  EXPECT_EQ(read_file(install / "assets/templates/jjc_ready.png").size(), 200000u);
  EXPECT_FALSE(fs::exists(update_root / "4.1" / "package.zip"));  // the updater's to delete
  for (const auto& entry : fs::directory_iterator(update_root / "4.1"))
    ADD_FAILURE() << "left behind: " << entry.path();
  EXPECT_EQ(server.requests_for("/parts/1").size(), 1u);
  EXPECT_EQ(server.requests_for("/parts/2").size(), 1u);
  const std::string log = read_file(update_root / "download.log");
  EXPECT_NE(log.find("start version=4.1 parts=2"), std::string::npos) << log;
  EXPECT_NE(log.find("done size=" + std::to_string(package.size())), std::string::npos) << log;
  fs::remove_all(root);
}

}  // namespace
}  // namespace quillet

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
