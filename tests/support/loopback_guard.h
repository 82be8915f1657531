#pragma once

namespace quillet::testing {

// Makes every request of the HTTP client to a host that is not loopback fail
// the running test (and the request). Installed by the test programs' mains.
void install_loopback_guard();

}  // namespace quillet::testing
