#include "home/home_context.h"

#include <cstdlib>

#include "home/client_get.h"
#include "home/home_cache.h"
#include "utils/resource_path.h"

namespace quillet::home {

HomeContext HomeContext::system() {
  HomeContext context;
  context.get = client_get();
  context.cache_dir = user_cache_dir();
  context.builtin_feed_path = get_resource_path("assets/configs/home_feed.json");
  context.sites = home_sites();
  static const auto clock = std::make_shared<SystemClock>();
  context.clock = clock;
  context.env = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  return context;
}

}  // namespace quillet::home
