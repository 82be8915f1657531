// `adb devices` output as the device listing reads it.
#include "adb/adb_manager.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillet;
  const std::string text = fuzz::text_of(data, size);
  for (const std::string& serial : parse_device_list(text)) {
    // A serial is one field of one line.
    if (serial.find('\n') != std::string::npos || serial.find('\t') != std::string::npos)
      fuzz::fail("a serial spans fields or lines");
  }
  return 0;
}
