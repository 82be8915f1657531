// A scenario file of the simulated device.
#include "fuzz_support.h"
#include "scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    quillet::sim::parse_scenario(quillet::fuzz::text_of(data, size));
  } catch (const std::exception&) {
    // A bad scenario, named by the loader; the daemon and the sessions stop on it.
  }
  return 0;
}
