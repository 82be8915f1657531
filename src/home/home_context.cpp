#include "home/home_context.h"

#include "home/client_get.h"
#include "home/home_cache.h"
#include "platform/environment.h"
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
  context.env = [](const char* name) { return environment_variable(name).value_or(std::string()); };
  return context;
}

}  // namespace quillet::home
