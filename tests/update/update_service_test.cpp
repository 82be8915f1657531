// The update check against a loopback manifest: the request it sends, its
// three reports, and the faults of the connection.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

#include "support/https_test_server.h"
#include "update/update_service.h"

namespace quillet::update {
namespace {

using testing::HttpsTestServer;

const std::string kServiceDigest(64, 'c');

std::string manifest(const std::string& version, const std::string& package_url) {
  return "\xEF\xBB\xBF{\"version\": \"" + version + "\", \"sha256\": \"" + kServiceDigest +
         "\", \"package_url\": \"" + package_url + "\", \"size\": 2048}";
}

class UpdateServiceTest : public ::testing::Test {
 protected:
  UpdateCheckSettings settings_for(HttpsTestServer& server) {
    UpdateCheckSettings settings;
    settings.manifest_url = server.url("/repo/raw/master/assets/configs/update.json");
    settings.hosts = {"localhost", "files.invalid"};
    settings.http.extra_ca_certificates = HttpsTestServer::trusted_authority();
    settings.timeout_ms = 500;
    return settings;
  }
  const std::string path = "/repo/raw/master/assets/configs/update.json";
};

TEST_F(UpdateServiceTest, AsksWithoutCachesAndReportsTheUpdate) {
  HttpsTestServer server;
  server.serve(path, manifest("v4.0-beta.261024", server.url("/p.zip")), "application/json");
  UpdateService service("v4.0-beta.261023", nullptr, settings_for(server));
  QSignalSpy available(&service, &UpdateService::update_available);
  const qint64 before = QDateTime::currentSecsSinceEpoch();

  service.check(true);
  EXPECT_TRUE(service.is_running());
  service.check(false);  // ignored while one runs
  ASSERT_TRUE(available.wait(10000));

  EXPECT_FALSE(service.is_running());
  const UpdateInfo info = available.at(0).at(0).value<UpdateInfo>();
  EXPECT_EQ(info.version, "4.0-beta.261024");
  EXPECT_EQ(info.current_version, "4.0-beta.261023");
  EXPECT_EQ(info.size, 2048);
  const auto seen = server.requests_for(path);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].headers.at("user-agent"), "Mozilla/5.0 QLT-Updater");
  EXPECT_EQ(seen[0].headers.at("cache-control"), "no-cache");
  const qint64 stamp = std::stoll(seen[0].query.at("t"));
  EXPECT_GE(stamp, before);
  EXPECT_LE(stamp, QDateTime::currentSecsSinceEpoch());
}

TEST_F(UpdateServiceTest, ReportsNoUpdateAndFailuresWithTheManualFlagGiven) {
  HttpsTestServer server;
  server.serve(path, manifest("4.0-beta.261023", "http://127.0.0.1/"));
  UpdateService service("v4.0-beta.261023", nullptr, settings_for(server));
  QSignalSpy none(&service, &UpdateService::no_update);
  QSignalSpy failed(&service, &UpdateService::check_failed);

  service.check(false);
  ASSERT_TRUE(none.wait(10000));
  EXPECT_FALSE(none.at(0).at(0).toBool());

  server.serve(path, manifest("4.1", "https://evil.example/p.zip"));
  service.check(true);
  ASSERT_TRUE(failed.wait(10000));
  EXPECT_EQ(failed.at(0).at(0).toString(), "更新包地址无效或不是 Gitee HTTPS 地址");
  EXPECT_TRUE(failed.at(0).at(1).toBool());
}

struct ConnectionFault {
  const char* name;
  HttpsTestServer::Certificate certificate;
  bool redirect_to_http;
  const char* message_part;
};

class UpdateServiceFaultTest : public UpdateServiceTest,
                               public ::testing::WithParamInterface<ConnectionFault> {};

TEST_P(UpdateServiceFaultTest, FailsTheCheckWithTheClientsText) {
  const ConnectionFault& fault = GetParam();
  HttpsTestServer server(fault.certificate);
  if (fault.redirect_to_http)
    server.redirect_to_http(path);
  else
    server.serve(path, manifest("4.1", server.url("/p.zip")));
  UpdateService service("v4.0-beta.261023", nullptr, settings_for(server));
  QSignalSpy failed(&service, &UpdateService::check_failed);
  QSignalSpy available(&service, &UpdateService::update_available);

  service.check(true);
  ASSERT_TRUE(failed.wait(10000));

  EXPECT_NE(failed.at(0).at(0).toString().toStdString().find(fault.message_part), std::string::npos)
      << failed.at(0).at(0).toString().toStdString();
  EXPECT_EQ(available.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UpdateServiceFaultTest,
    ::testing::Values(ConnectionFault{"Untrusted", HttpsTestServer::Certificate::kUntrusted, false,
                                      "SSL handshake failed"},
                      ConnectionFault{"Expired", HttpsTestServer::Certificate::kExpired, false,
                                      "The certificate has expired"},
                      ConnectionFault{"RedirectToHttp", HttpsTestServer::Certificate::kLocalhost,
                                      true, "refused redirect from https to http"}),
    [](const ::testing::TestParamInfo<ConnectionFault>& param_info) {
      return std::string(param_info.param.name);
    });

struct HostileServer {
  const char* name;
  std::function<void(HttpsTestServer&, const std::string& path)> route;
  const char* message;
};

class UpdateServiceHostileTest : public UpdateServiceTest,
                                 public ::testing::WithParamInterface<HostileServer> {};

// Whatever the server does, the check ends with a failure the user can read,
// and a later check can run.
TEST_P(UpdateServiceHostileTest, EndsTheCheckWithAFailure) {
  HttpsTestServer server;
  GetParam().route(server, path);
  UpdateService service("v4.0-beta.261023", nullptr, settings_for(server));
  QSignalSpy failed(&service, &UpdateService::check_failed);

  service.check(true);
  ASSERT_TRUE(failed.wait(10000));

  EXPECT_EQ(failed.at(0).at(0).toString().toStdString().rfind(GetParam().message, 0), 0u)
      << failed.at(0).at(0).toString().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !service.is_running(); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(
    Servers, UpdateServiceHostileTest,
    ::testing::Values(HostileServer{"ErrorStatusWithAStalledBody",
                                    [](HttpsTestServer& s, const std::string& p) {
                                      s.stall_error_body(p, 503, std::string(4096, 'x'), 10);
                                    },
                                    "HTTP 503"},
                      HostileServer{"DripsAByteAtATime",
                                    [](HttpsTestServer& s, const std::string& p) { s.drip(p, 20); },
                                    "not complete within 2000 ms"},
                      HostileServer{"NeverEnds",
                                    [](HttpsTestServer& s, const std::string& p) { s.endless(p); },
                                    "body longer than 1048576 bytes"}),
    [](const ::testing::TestParamInfo<HostileServer>& param_info) {
      return std::string(param_info.param.name);
    });

}  // namespace
}  // namespace quillet::update
