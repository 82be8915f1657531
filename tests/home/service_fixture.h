#pragma once

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "home/client_get.h"
#include "home/home_context.h"
#include "home_fixtures.h"
#include "platform/clock.h"
#include "support/https_test_server.h"

namespace quillet::home {

// The paths the services ask for, with the test server's sites.
inline constexpr const char* kSearchPath = "/x/web-interface/wbi/search/type";
inline constexpr const char* kNewsPath = "/list-news.shtml";
inline constexpr const char* kGuideApiPath =
    "/api/v5/repos/own/rep/contents/assets/home/activity_guides";
inline constexpr const char* kGuideTreePath = "/own/rep/tree/master/assets/home/activity_guides";

}  // namespace quillet::home

namespace quillet::home::testing {

using quillet::testing::HttpsTestServer;
using quillet::testing::LoggedRequest;

// A cache folder, a built-in feed file and every site on one loopback server.
// Switches QLT_OFFLINE off for its life (the widget tests run with it on).
struct ScopedNetworkOn {
  QByteArray was = qgetenv("QLT_OFFLINE");
  ScopedNetworkOn() { qunsetenv("QLT_OFFLINE"); }
  ~ScopedNetworkOn() {
    if (!was.isEmpty())
      qputenv("QLT_OFFLINE", was);
  }
};

struct ServiceBed {
  HttpsTestServer server;
  TempDir dir{"services"};
  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
  std::map<std::string, std::string> environment;
  HomeContext context;

  ServiceBed() {
    net::HttpClientOptions options;
    options.extra_ca_certificates = HttpsTestServer::trusted_authority();
    context.get = client_get(options);
    context.cache_dir = dir.file("cache");
    context.builtin_feed_path = dir.file("home_feed.json");
    const std::string root = server.url("");
    context.sites = {root,        root,   root + "/",
                     "localhost", root,   root,
                     "777",       "游戏", RemoteLocations{root, "own", "rep"}};
    context.clock = clock;
    context.env = [this](const char* name) {
      const auto found = environment.find(name);
      return found == environment.end() ? std::string() : found->second;
    };
    // One answered request proves the server's loop runs: stopping it before
    // that could leave its thread listening for ever.
    context.get({server.url(kReadyPath), {}, 5});
  }

  // What the services sent, without the readiness probe.
  std::vector<LoggedRequest> sent() const {
    std::vector<LoggedRequest> requests = server.requests();
    requests.erase(std::remove_if(requests.begin(), requests.end(),
                                  [](const LoggedRequest& r) { return r.path == kReadyPath; }),
                   requests.end());
    return requests;
  }

  static constexpr const char* kReadyPath = "/ready";

  std::string cache_file(const std::string& name) const { return context.cache_dir + "/" + name; }
};

// Runs the event loop until `done` holds; fails the test after 20 s.
inline bool wait_until(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 20000) {
      ADD_FAILURE() << "the service did not finish";
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  QCoreApplication::processEvents();
  return true;
}

}  // namespace quillet::home::testing
