// The HTTP client against the loopback HTTPS server: what arrives, what is
// refused, and how each kind of fault ends a request.
#include <gtest/gtest.h>

#include <QDateTime>
#include <atomic>
#include <chrono>
#include <thread>

#include "net/http_client.h"
#include "support/https_test_server.h"

namespace quillet::net {
namespace {

using testing::HttpsTestServer;

HttpClientOptions trusting_tests() {
  HttpClientOptions options;
  options.extra_ca_certificates = HttpsTestServer::trusted_authority();
  return options;
}

HttpRequest quick(const std::string& url) {
  HttpRequest request;
  request.url = url;
  request.connect_timeout_ms = 400;
  request.read_timeout_ms = 400;
  return request;
}

TEST(HttpClientTest, GetSendsQueryAndHeadersAndReturnsTheBody) {
  HttpsTestServer server;
  server.serve("/update.json", "{\"version\": \"4.1\"}", "application/json");
  HttpClientOptions options = trusting_tests();
  options.headers = {{"User-Agent", "Mozilla/5.0 QLT-Updater"}};
  HttpClient client(options);
  HttpRequest request = quick(server.url("/update.json?a=1"));
  request.query = {{"t", "1700000000"}};
  request.headers = {{"Cache-Control", "no-cache"}};

  const HttpResult result = client.get(request);

  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.body, "{\"version\": \"4.1\"}");
  EXPECT_EQ(result.head.status, 200);
  EXPECT_EQ(result.head.content_length, 18);
  EXPECT_EQ(result.head.headers.at("content-type"), "application/json");
  const auto seen = server.requests_for("/update.json");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].query.at("a"), "1");
  EXPECT_EQ(seen[0].query.at("t"), "1700000000");
  EXPECT_EQ(seen[0].headers.at("user-agent"), "Mozilla/5.0 QLT-Updater");
  EXPECT_EQ(seen[0].headers.at("cache-control"), "no-cache");
}

TEST(HttpClientTest, FollowsRedirectsWithinHttpsAndReadsBodiesWithoutLength) {
  HttpsTestServer server;
  server.redirect("/old", "/new");
  const std::string body(100000, 'x');
  server.without_length("/new", body);
  HttpClient client(trusting_tests());

  const HttpResult result = client.get(quick(server.url("/old")));

  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.body, body);
  EXPECT_EQ(result.head.final_url, server.url("/new"));
  EXPECT_FALSE(result.head.content_length.has_value());
}

struct Fault {
  const char* name;
  HttpsTestServer::Certificate certificate;
  std::function<void(HttpsTestServer&)> route;
  const char* error_part;
  bool partial_body = false;  // some of the body arrives before the fault
};

class HttpClientFaultTest : public ::testing::TestWithParam<Fault> {};

TEST_P(HttpClientFaultTest, FailsWithATextThatSaysWhy) {
  const Fault& fault = GetParam();
  HttpsTestServer server(fault.certificate);
  fault.route(server);
  HttpClient client(trusting_tests());
  std::size_t delivered = 0;
  const auto start = std::chrono::steady_clock::now();

  const HttpResult result =
      client.stream(quick(server.url("/f")), {}, [&](const char*, std::size_t size) {
        delivered += size;
        return true;
      });

  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.cancelled);
  EXPECT_EQ(result.timed_out, std::string(fault.name).rfind("Stall", 0) == 0);
  EXPECT_NE(result.error.find(fault.error_part), std::string::npos) << result.error;
  // Limits of 400 ms end every fault well before the server would.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  if (!fault.partial_body) {
    EXPECT_EQ(delivered, 0u);
  }
}

const std::string kBody(50000, 'b');

INSTANTIATE_TEST_SUITE_P(
    Faults, HttpClientFaultTest,
    ::testing::Values(
        Fault{"NotFound", HttpsTestServer::Certificate::kLocalhost,
              [](HttpsTestServer& s) { s.fail_with("/f", 404); }, "HTTP 404"},
        Fault{"ServerError", HttpsTestServer::Certificate::kLocalhost,
              [](HttpsTestServer& s) { s.fail_with("/f", 500); }, "HTTP 500"},
        Fault{"RedirectToHttp", HttpsTestServer::Certificate::kLocalhost,
              [](HttpsTestServer& s) { s.redirect_to_http("/f"); },
              "refused redirect from https to http"},
        Fault{"UntrustedCertificate", HttpsTestServer::Certificate::kUntrusted,
              [](HttpsTestServer& s) { s.serve("/f", "x"); }, "SSL handshake failed"},
        Fault{"ExpiredCertificate", HttpsTestServer::Certificate::kExpired,
              [](HttpsTestServer& s) { s.serve("/f", "x"); }, "expired"},
        Fault{"StallBeforeHeaders", HttpsTestServer::Certificate::kLocalhost,
              [](HttpsTestServer& s) { s.stall_before_headers("/f"); },
              "no response within 400 ms"},
        Fault{"StallAfterSomeBody", HttpsTestServer::Certificate::kLocalhost,
              [](HttpsTestServer& s) { s.stall_after("/f", kBody, 1000); }, "no data for 400 ms",
              true},
        Fault{"ErrorWithAStalledBody", HttpsTestServer::Certificate::kLocalhost,
              [](HttpsTestServer& s) { s.stall_error_body("/f", 503, kBody, 100); }, "HTTP 503"},
        Fault{"ErrorWithAStalledBodyFromTheStart", HttpsTestServer::Certificate::kLocalhost,
              [](HttpsTestServer& s) { s.stall_error_body("/f", 404, kBody, 0); }, "HTTP 404"},
        Fault{"ShortBody", HttpsTestServer::Certificate::kLocalhost,
              [](HttpsTestServer& s) { s.short_body("/f", kBody, 1); }, "Connection closed", true}),
    [](const ::testing::TestParamInfo<Fault>& param_info) {
      return std::string(param_info.param.name);
    });

struct SlowServer {
  const char* name;
  int progress_window_ms;
  int total_timeout_ms;
  const char* error;
};

class HttpClientSlowServerTest : public ::testing::TestWithParam<SlowServer> {};

// A byte every 20 ms never lets a 400 ms read limit run out on its own: the
// progress rule or the whole-request limit has to.
TEST_P(HttpClientSlowServerTest, ADrippingBodyRunsOutOfTime) {
  const SlowServer& slow = GetParam();
  HttpsTestServer server;
  server.drip("/drip", 20);
  HttpClient client(trusting_tests());
  HttpRequest request = quick(server.url("/drip"));
  request.progress_window_ms = slow.progress_window_ms;
  request.min_progress_bytes = 1024;
  request.total_timeout_ms = slow.total_timeout_ms;

  const HttpResult result = client.get(request);

  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.timed_out);
  EXPECT_EQ(result.error, slow.error);
  EXPECT_TRUE(result.body.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Limits, HttpClientSlowServerTest,
    ::testing::Values(SlowServer{"TooFewBytesPerWindow", 600, 0, "fewer than 1024 bytes in 600 ms"},
                      SlowServer{"WholeRequestLimit", 0, 700, "not complete within 700 ms"}),
    [](const ::testing::TestParamInfo<SlowServer>& param_info) {
      return std::string(param_info.param.name);
    });

TEST(HttpClientTest, AnEndlessBodyStopsAtTheBodyLimit) {
  HttpsTestServer server;
  server.endless("/endless");
  HttpClient client(trusting_tests());
  HttpRequest request = quick(server.url("/endless"));
  request.max_body_bytes = 1 << 20;

  const HttpResult result = client.get(request);

  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.cancelled);
  EXPECT_EQ(result.error, "body longer than 1048576 bytes");
}

TEST(HttpClientTest, AShortBodyIsNeverReportedComplete) {
  HttpsTestServer server;
  server.short_body("/f", kBody, 1);
  HttpClient client(trusting_tests());

  const HttpResult result = client.get(quick(server.url("/f")));

  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.body.empty());
}

TEST(HttpClientTest, StreamsInBoundedChunksAndStopsWhenTheReaderSaysSo) {
  HttpsTestServer server;
  const std::string body(600000, 'c');
  server.serve("/big", body);
  HttpClient client(trusting_tests());
  std::size_t largest = 0;
  std::string received;
  int heads = 0;

  const HttpResult whole = client.stream(
      quick(server.url("/big")),
      [&](const HttpResponseHead& head) {
        ++heads;
        return head.content_length == static_cast<std::int64_t>(body.size());
      },
      [&](const char* data, std::size_t size) {
        largest = std::max(largest, size);
        received.append(data, size);
        return true;
      },
      nullptr, 65536);
  ASSERT_TRUE(whole.ok) << whole.error;
  EXPECT_EQ(heads, 1);
  EXPECT_EQ(received, body);
  EXPECT_LE(largest, 65536u);

  const HttpResult stopped =
      client.stream(quick(server.url("/big")), {}, [](const char*, std::size_t) { return false; });
  EXPECT_FALSE(stopped.ok);
  EXPECT_TRUE(stopped.cancelled);
}

TEST(HttpClientTest, ACancelFromAnotherThreadEndsAStalledTransferPromptly) {
  HttpsTestServer server;
  server.stall_after("/slow", kBody, 100);
  HttpClient client(trusting_tests());
  HttpRequest request = quick(server.url("/slow"));
  request.read_timeout_ms = 30000;
  std::atomic<bool> cancel{false};
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cancel = true;
  });
  const auto start = std::chrono::steady_clock::now();

  const HttpResult result = client.get(request, &cancel);
  canceller.join();

  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.cancelled);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(HttpClientTest, WorksOnAWorkerThreadAndSharesOneSessionAcrossRequests) {
  HttpsTestServer server;
  server.serve("/a", "first");
  server.serve("/b", "second");
  std::string first, second;
  std::thread worker([&] {
    HttpClient client(trusting_tests());
    first = client.get(quick(server.url("/a"))).body;
    second = client.get(quick(server.url("/b"))).body;
  });
  worker.join();
  EXPECT_EQ(first, "first");
  EXPECT_EQ(second, "second");
}

TEST(HttpClientTest, RefusesBodiesPastTheLimitAndAddressesItCannotUse) {
  HttpsTestServer server;
  server.serve("/big", std::string(5000, 'z'));
  HttpClient client(trusting_tests());
  HttpRequest limited = quick(server.url("/big"));
  limited.max_body_bytes = 4096;
  const HttpResult too_long = client.get(limited);
  EXPECT_FALSE(too_long.ok);
  EXPECT_NE(too_long.error.find("longer than 4096"), std::string::npos) << too_long.error;

  for (const char* bad : {"", "ftp://localhost/x", "not a url", "https:///nohost"}) {
    const HttpResult result = client.get(quick(bad));
    EXPECT_FALSE(result.ok) << bad;
    EXPECT_NE(result.error.find("invalid address"), std::string::npos) << result.error;
  }
}

TEST(HttpClientTest, TheGuardSeesEveryAddressRedirectTargetsIncluded) {
  HttpsTestServer server;
  server.redirect("/away", "https://elsewhere.invalid/x?secret=1");
  std::vector<std::string> seen;
  RequestGuard previous = set_request_guard([&](const QUrl& url) {
    seen.push_back(url.toString().toStdString());
    return is_loopback_host(url.host());
  });
  HttpClient client(trusting_tests());

  const HttpResult direct = client.get(quick("https://outside.invalid/update.json"));
  const HttpResult redirected = client.get(quick(server.url("/away")));
  set_request_guard(previous);

  EXPECT_FALSE(direct.ok);
  EXPECT_NE(direct.error.find("refused"), std::string::npos) << direct.error;
  EXPECT_FALSE(redirected.ok);
  EXPECT_EQ(redirected.error, "request to https://elsewhere.invalid/x refused");
  EXPECT_EQ(seen,
            (std::vector<std::string>{"https://outside.invalid/update.json", server.url("/away"),
                                      "https://elsewhere.invalid/x?secret=1"}));
}

TEST(HttpClientTest, TheOfflineSwitchRefusesEveryRequestBeforeAnyConnection) {
  HttpsTestServer server;
  server.serve("/a", "x");
  HttpClient client(trusting_tests());
  qputenv("QLT_OFFLINE", "1");
  const HttpResult result = client.get(quick(server.url("/a")));
  qunsetenv("QLT_OFFLINE");

  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("QLT_OFFLINE"), std::string::npos);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(client.get(quick(server.url("/a"))).ok);
}

TEST(LoopbackHostTest, TellsLoopbackFromEverythingElse) {
  for (const char* host : {"localhost", "LOCALHOST", "127.0.0.1", "127.8.9.10", "::1", "[::1]"})
    EXPECT_TRUE(is_loopback_host(host)) << host;
  for (const char* host : {"", "localhost.evil", "10.0.0.1", "128.0.0.1", "example.com", "::2"})
    EXPECT_FALSE(is_loopback_host(host)) << host;
}

}  // namespace
}  // namespace quillet::net
