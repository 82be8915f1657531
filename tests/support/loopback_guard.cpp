#include "support/loopback_guard.h"

#include <gtest/gtest.h>

#include "net/http_client.h"

namespace quillet::testing {

void install_loopback_guard() {
  net::set_request_guard([](const QUrl& url) {
    if (net::is_loopback_host(url.host()))
      return true;
    ADD_FAILURE() << "request to a host outside this machine: " << url.toString().toStdString();
    return false;
  });
}

}  // namespace quillet::testing
