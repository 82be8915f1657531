#pragma once

#include "home/http_get.h"
#include "net/http_client.h"

namespace quillet::home {

// Longest body a home request keeps (pages, lists, covers): far above any
// real one, low enough that a hostile server cannot fill the memory.
inline constexpr std::int64_t kMaxHomeBodyBytes = 16 * 1024 * 1024;

// The home services' GET on the program's HTTP client: one client per call,
// on the calling worker thread; the request's time limit applies both to the
// answer's arrival and to each pause in its body.
HttpGet client_get(net::HttpClientOptions options = {});

}  // namespace quillet::home
