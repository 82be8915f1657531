#pragma once

#include <functional>
#include <memory>
#include <string>

#include "home/home_sites.h"
#include "home/http_get.h"
#include "platform/clock.h"

namespace quillet::home {

// What the home services reach outside themselves; tests hand in their own.
struct HomeContext {
  HttpGet get;                    // blocking GET, called on worker threads
  std::string cache_dir;          // the home cache folder
  std::string builtin_feed_path;  // "assets/configs/home_feed.json" under the resource root
  HomeSites sites;
  std::shared_ptr<Clock> clock;  // the pauses between requests
  // Reads an environment variable ("QLT_HOME_FEED_URL"); empty when unset.
  std::function<std::string(const char*)> env;

  // The real client, the user's cache folder, the shipped feed, the build's
  // sites, the system clock and the process environment.
  static HomeContext system();
};

}  // namespace quillet::home
