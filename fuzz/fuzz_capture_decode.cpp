// A screen capture: the bytes `screencap -p` wrote, through the whole
// in-memory capture (line-end repair, PNG decode, image form).
#include <memory>

#include "adb/screenshot.h"
#include "fuzz_support.h"
#include "platform/clock.h"
#include "platform/process_runner.h"
#include "platform/runtime.h"

namespace {

// A device whose screencap prints the input.
class CaptureRunner : public quillet::ProcessRunner {
 public:
  quillet::ProcessResult run(const std::vector<std::string>&, double) override {
    return quillet::ProcessResult::exited(0, bytes);
  }
  std::string bytes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillet;
  fuzz::silence_printing();
  static auto runner = std::make_shared<CaptureRunner>();
  static auto clock = std::make_shared<VirtualClock>();
  runner->bytes = fuzz::text_of(data, size);
  Screenshot capture("adb", std::string("fuzz"), {}, Runtime{runner, clock});
  if (auto image = capture.capture_to_memory()) {
    if (image->width() <= 0 || image->height() <= 0 || image->pixels.empty())
      fuzz::fail("a decoded capture without pixels");
    const int channels = image->pixels.channels();
    if (channels != 3 && channels != 4)
      fuzz::fail("a capture that is neither RGB nor RGBA");
  }
  return 0;
}
