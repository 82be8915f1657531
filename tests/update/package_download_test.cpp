// The package download against the loopback HTTPS server: parts checked,
// joined and checked again; every failure and cancel leaves no file behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QIODevice>
#include <QSignalSpy>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "support/https_test_server.h"
#include "update/package_download.h"
#include "update/update_downloader.h"

namespace quillet::update {
namespace {

namespace fs = std::filesystem;
using testing::HttpsTestServer;

std::string sha256(const std::string& data) {
  return QCryptographicHash::hash(QByteArray::fromStdString(data), QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string pattern(std::size_t size, char seed) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    data[i] = static_cast<char>(seed + (i * 31 + i / 7) % 251);
  return data;
}

class PackageDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("quillet-download-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    target = folder / "4.1" / "package.zip";
    settings.http.extra_ca_certificates = HttpsTestServer::trusted_authority();
    settings.referer = "https://code.quillet.example/";
    settings.connect_timeout_ms = 2000;
    settings.read_timeout_ms = 300;
    settings.log_path = folder / "download.log";
    settings.unknown_part_limit = 4 * 1048576;
    settings.progress_window_ms = 1000;
    settings.min_progress_bytes = 16384;
  }
  void TearDown() override { fs::remove_all(folder); }

  // Two parts of 3 and 2 MiB, served as /p1 and /p2, with sizes given.
  UpdateInfo two_parts() {
    first = pattern(3 * 1048576, 'a');
    second = pattern(2 * 1048576, 'k');
    server.serve("/p1", first);
    server.serve("/p2", second);
    UpdateInfo info;
    info.version = "4.1";
    info.package_parts = {{server.url("/p1?token=secret"), sha256(first), 3 * 1048576},
                          {server.url("/p2"), sha256(second), 2 * 1048576}};
    info.sha256 = sha256(first + second);
    info.size = 5 * 1048576;
    return info;
  }

  DownloadOutcome download(const UpdateInfo& info) {
    return download_package(info, target, settings, events, cancel);
  }

  // Everything left in the package's folder.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(target.parent_path(), ignored))
      names.push_back(entry.path().filename().string());
    return names;
  }

  HttpsTestServer server;
  fs::path folder, target;
  DownloadSettings settings;
  DownloadEvents events;
  std::atomic<bool> cancel{false};
  std::string first, second;
};

TEST_F(PackageDownloadTest, JoinsTwoCheckedPartsReportingProgressUpTo99ThenAHundred) {
  std::vector<int> progress;
  std::pair<std::int64_t, std::int64_t> last_detail;
  events.progress = [&](int percent) { progress.push_back(percent); };
  events.detail = [&](std::int64_t received, std::int64_t total) {
    last_detail = {received, total};
  };

  const DownloadOutcome outcome = download(two_parts());

  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(read_file(target), first + second);
  EXPECT_EQ(leftovers(), std::vector<std::string>{"package.zip"});
  ASSERT_GE(progress.size(), 3u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 100);
  EXPECT_EQ(progress[progress.size() - 2], 99);
  EXPECT_EQ(last_detail, (std::pair<std::int64_t, std::int64_t>(5 * 1048576, 5 * 1048576)));

  const auto seen = server.requests_for("/p1");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].headers.at("user-agent").find("Chrome/120.0"), std::string::npos);
  EXPECT_EQ(seen[0].headers.at("referer"), "https://code.quillet.example/");
  EXPECT_EQ(seen[0].headers.at("accept"), "application/octet-stream,application/zip,*/*");

  const std::string log = read_file(folder / "download.log");
  const std::string p1 = server.url("/p1");
  for (const std::string& line : std::vector<std::string>{
           "start version=4.1 parts=2 total=5242880", "part1 request",
           "part1 status=200 final=" + p1 + " length=3145728", "part2 request",
           "part2 status=200 final=" + server.url("/p2") + " length=2097152", "done size=5242880"})
    EXPECT_NE(log.find(" " + line + "\n"), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(log.find("secret"), std::string::npos);
}

TEST_F(PackageDownloadTest, WithoutSizesOnlyTheVerifiedPackageReportsProgress) {
  UpdateInfo info = two_parts();
  info.size = 0;
  for (PackagePart& part : info.package_parts)
    part.size = 0;
  std::vector<int> progress;
  int details = 0;
  events.progress = [&](int percent) { progress.push_back(percent); };
  events.detail = [&](std::int64_t, std::int64_t) { ++details; };

  ASSERT_TRUE(download(info).ok);
  EXPECT_EQ(progress, std::vector<int>{100});
  EXPECT_EQ(details, 0);
}

struct Failure {
  const char* name;
  std::function<void(UpdateInfo&, HttpsTestServer&, const std::string& second)> spoil;
  std::string message;
};

class PackageDownloadFailureTest : public PackageDownloadTest,
                                   public ::testing::WithParamInterface<Failure> {};

TEST_P(PackageDownloadFailureTest, FailsWithItsMessageAndLeavesNoFile) {
  UpdateInfo info = two_parts();
  GetParam().spoil(info, server, second);

  const DownloadOutcome outcome = download(info);

  EXPECT_FALSE(outcome.ok);
  EXPECT_FALSE(outcome.cancelled);
  EXPECT_EQ(outcome.error.substr(0, GetParam().message.size()), GetParam().message);
  EXPECT_TRUE(leftovers().empty()) << leftovers().front();
  EXPECT_NE(read_file(folder / "download.log").find(" failed: " + outcome.error + "\n"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PackageDownloadFailureTest,
    ::testing::Values(Failure{"WrongPartHash",
                              [](UpdateInfo& spoiled, HttpsTestServer&, const std::string&) {
                                spoiled.package_parts[1].sha256 = std::string(64, 'F');
                              },
                              "第 2 个分卷 SHA256 校验失败"},
                      Failure{"WrongPartSize",
                              [](UpdateInfo& spoiled, HttpsTestServer&, const std::string&) {
                                spoiled.package_parts[0].size += 1;
                              },
                              "第 1 个分卷大小不一致：期望 3145729，实际 3145728"},
                      Failure{"OneByteShort",
                              [](UpdateInfo&, HttpsTestServer& server, const std::string& body) {
                                server.short_body("/p2", body, 1);
                              },
                              "第 2 个分卷大小不一致：期望 2097152，实际 2097151"},
                      Failure{"StallPastTheLimit",
                              [](UpdateInfo&, HttpsTestServer& server, const std::string& body) {
                                server.stall_after("/p2", body, 1000);
                              },
                              "no data for 300 ms"},
                      Failure{"NotFound",
                              [](UpdateInfo&, HttpsTestServer& server, const std::string&) {
                                server.fail_with("/p2", 404);
                              },
                              "HTTP 404"},
                      Failure{"MoreThanItsSize",
                              [](UpdateInfo&, HttpsTestServer& server, const std::string&) {
                                server.endless("/p2");
                              },
                              "第 2 个分卷大小不一致：期望 2097152，实际 "},
                      Failure{"UnknownSizeNeverEnds",
                              [](UpdateInfo& spoiled, HttpsTestServer& server, const std::string&) {
                                spoiled.package_parts[0].size = spoiled.package_parts[1].size = 0;
                                spoiled.size = 0;
                                server.endless("/p2");
                              },
                              "第 2 个分卷大小未知，已超过上限 4194304 字节"},
                      Failure{"PastThePackagesSize",
                              [](UpdateInfo& spoiled, HttpsTestServer& server, const std::string&) {
                                spoiled.package_parts[0].size = spoiled.package_parts[1].size = 0;
                                server.endless("/p2");
                              },
                              "合并后文件大小不一致：期望 5242880，实际 "},
                      Failure{"SizesPastWhatASizeHolds",
                              [](UpdateInfo& spoiled, HttpsTestServer&, const std::string&) {
                                spoiled.package_parts[0].size = INT64_MAX;
                              },
                              "更新包大小超出范围"},
                      Failure{"ErrorStatusWithAStalledBody",
                              [](UpdateInfo&, HttpsTestServer& server, const std::string& body) {
                                server.stall_error_body("/p2", 500, body, 100);
                              },
                              "HTTP 500"},
                      Failure{"DripsAByteAtATime",
                              [](UpdateInfo&, HttpsTestServer& server, const std::string&) {
                                server.drip("/p2", 20);
                              },
                              "fewer than 16384 bytes in 1000 ms"},
                      Failure{"JoinedSize",
                              [](UpdateInfo& spoiled, HttpsTestServer&, const std::string&) {
                                spoiled.size = 7;
                              },
                              "合并后文件大小不一致：期望 7，实际 5242880"},
                      Failure{"PackageHash",
                              [](UpdateInfo& spoiled, HttpsTestServer&, const std::string&) {
                                spoiled.sha256 = std::string(64, '0');
                              },
                              "完整安装包 SHA256 校验失败"}),
    [](const ::testing::TestParamInfo<Failure>& param_info) {
      return std::string(param_info.param.name);
    });

class PackageDownloadCancelTest : public PackageDownloadTest,
                                  public ::testing::WithParamInterface<std::string> {};

TEST_P(PackageDownloadCancelTest, ACancelAtAnyStageEndsWithoutPackageOrParts) {
  const std::string stage = GetParam();
  events.progress = [&](int percent) {
    if (stage == "download" && percent >= 30)
      cancel = true;
  };
  events.stage = [&](const std::string& now) {
    if (now == stage)
      cancel = true;
  };

  const DownloadOutcome outcome = download(two_parts());

  EXPECT_FALSE(outcome.ok);
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(outcome.error, "下载已取消");
  EXPECT_TRUE(leftovers().empty()) << leftovers().front();
}

INSTANTIATE_TEST_SUITE_P(Stages, PackageDownloadCancelTest,
                         ::testing::Values("download", "join", "verify", "finish"));

TEST_F(PackageDownloadTest, AnAbandonedAttemptNeverRemovesALaterOnesPackage) {
  // The first attempt hangs on a stalled part while a retry succeeds; when
  // it finally fails, its clean-up must leave the retry's package alone.
  UpdateInfo stalled = two_parts();
  server.stall_after("/slow", first, 1000);
  stalled.package_parts[0].url = server.url("/slow");
  std::atomic<bool> never{false};
  settings.read_timeout_ms = 30000;
  DownloadOutcome old_outcome;
  std::thread old_attempt(
      [&] { old_outcome = download_package(stalled, target, settings, {}, never); });
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (server.requests_for("/slow").empty() && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));

  settings.read_timeout_ms = 2000;
  const DownloadOutcome retry = download(two_parts());
  server.release_stalls();
  old_attempt.join();

  ASSERT_TRUE(retry.ok) << retry.error;
  EXPECT_FALSE(old_outcome.ok);
  EXPECT_EQ(read_file(target), first + second);
  EXPECT_EQ(leftovers(), std::vector<std::string>{"package.zip"});
}

TEST_F(PackageDownloadTest, TheWorkerReportsNothingWhenCancelledDuringTheLastCheck) {
  const UpdateInfo info = two_parts();
  UpdateDownloader* worker = nullptr;
  settings.stage_hook = [&](const std::string& stage) {
    if (stage == "verify")
      worker->cancel();
  };
  UpdateDownloader cancelled_worker(info, target, settings);
  worker = &cancelled_worker;
  QSignalSpy finished(worker, &UpdateDownloader::finished_ok);
  QSignalSpy failed(worker, &UpdateDownloader::failed);
  worker->start();
  ASSERT_TRUE(worker->wait(20000));
  QCoreApplication::processEvents();
  EXPECT_EQ(finished.count(), 0);
  EXPECT_EQ(failed.count(), 0);
  EXPECT_TRUE(leftovers().empty());

  settings.stage_hook = {};
  UpdateDownloader good(info, target, settings);
  QSignalSpy done(&good, &UpdateDownloader::finished_ok);
  good.start();
  ASSERT_TRUE(done.wait(20000));
  EXPECT_EQ(done.at(0).at(0).toString().toStdString(), target.u8string());
}

TEST_F(PackageDownloadTest, TheWorkerDownloadsIntoAFolderWithAChineseName) {
  target = folder / fs::u8path("更新包") / "package.zip";
  settings.log_path = folder / fs::u8path("更新包") / "download.log";
  UpdateDownloader worker(two_parts(), target, settings);
  QSignalSpy done(&worker, &UpdateDownloader::finished_ok);
  QSignalSpy failed(&worker, &UpdateDownloader::failed);
  worker.start();
  ASSERT_TRUE(worker.wait(20000));
  QCoreApplication::processEvents();
  ASSERT_EQ(failed.count(), 0) << failed.at(0).at(0).toString().toStdString();
  ASSERT_EQ(done.count(), 1);
  EXPECT_EQ(done.at(0).at(0).toString().toStdString(), target.u8string());
  EXPECT_EQ(read_file(target), first + second);
  std::vector<std::string> names = leftovers();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"download.log", "package.zip"}));
}

TEST_F(PackageDownloadTest, AWorkerWhoseDownloadThrowsReportsAFailureAndLeavesNoFile) {
  struct Throw {
    std::string stage;
    std::function<void()> raise;
    std::string message;
  };
  const std::vector<Throw> throws{
      {"join", [] { throw std::runtime_error("磁盘已满"); }, "磁盘已满"},
      {"verify", [] { throw 7; }, "下载出错：未知错误"},
      {"finish", [] { throw std::string("not an exception class"); }, "下载出错：未知错误"},
  };
  const UpdateInfo info = two_parts();
  for (const Throw& row : throws) {
    settings.stage_hook = [&](const std::string& stage) {
      if (stage == row.stage)
        row.raise();
    };
    UpdateDownloader worker(info, target, settings);
    QSignalSpy done(&worker, &UpdateDownloader::finished_ok);
    QSignalSpy failed(&worker, &UpdateDownloader::failed);
    worker.start();
    ASSERT_TRUE(worker.wait(20000)) << row.stage;
    QCoreApplication::processEvents();
    EXPECT_EQ(done.count(), 0) << row.stage;
    ASSERT_EQ(failed.count(), 1) << row.stage;
    EXPECT_EQ(failed.at(0).at(0).toString().toStdString(), row.message) << row.stage;
    EXPECT_TRUE(leftovers().empty()) << row.stage << ": " << leftovers().front();
  }
}

TEST_F(PackageDownloadTest, TheWorkerEndsOnAStalledErrorBodyAndLeavesNoFile) {
  UpdateInfo info = two_parts();
  server.stall_error_body("/p2", 503, second, 100);
  settings.read_timeout_ms = 30000;  // the status alone must end it
  UpdateDownloader worker(info, target, settings);
  QSignalSpy failed(&worker, &UpdateDownloader::failed);

  worker.start();
  ASSERT_TRUE(failed.wait(10000));

  EXPECT_EQ(failed.at(0).at(0).toString().toStdString().rfind("HTTP 503", 0), 0u);
  EXPECT_TRUE(worker.wait(5000));
  EXPECT_TRUE(leftovers().empty()) << leftovers().front();
}

// A device whose reads fail before its end.
class FailingDevice : public QIODevice {
 public:
  FailingDevice() { open(QIODevice::ReadOnly); }
  bool atEnd() const override { return false; }

 protected:
  qint64 readData(char* data, qint64 size) override {
    if (served_)
      return -1;
    served_ = true;
    std::fill(data, data + std::min<qint64>(size, 10), 'r');
    return std::min<qint64>(size, 10);
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  bool served_ = false;
};

TEST(PackageDigestTest, AReadErrorEndsTheDigestInsteadOfSpinning) {
  FailingDevice device;
  int blocks = 0;
  EXPECT_THROW(sha256_of(device,
                         [&] {
                           if (++blocks > 100)
                             throw std::logic_error("spins");
                         }),
               std::runtime_error);
  EXPECT_LE(blocks, 2);
}

}  // namespace
}  // namespace quillet::update
