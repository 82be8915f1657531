// `getprop` output as the device properties read it.
#include "adb/adb_manager.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillet;
  const std::string text = fuzz::text_of(data, size);
  for (const auto& [name, value] : parse_getprop(text)) {
    if (name.size() + value.size() > text.size())
      fuzz::fail("a property longer than its input");
    if (value.find(']') != std::string::npos || value.find('\n') != std::string::npos)
      fuzz::fail("a value runs past its bracket");
  }
  return 0;
}
