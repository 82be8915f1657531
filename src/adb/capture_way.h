#pragma once

#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "adb/capture_method.h"
#include "adb/captured_image.h"

namespace quillet {

class FrameHandOver;

// One way to ask a device's screencap for the screen: the adb arguments it
// runs and how the bytes it gets become a picture. `Screenshot` asks the way;
// it knows none of them by name.
class CaptureWay {
 public:
  virtual ~CaptureWay() = default;

  virtual CaptureMethod method() const = 0;
  // The adb arguments after the device prefix.
  virtual std::vector<std::string> arguments() const = 0;
  // The bytes adb gave, made ready for the decoder.
  virtual std::string received(std::string bytes) const { return bytes; }
  // The picture the bytes hold, or nothing with `error` set.
  virtual std::optional<CapturedImage> image(const std::string& bytes,
                                             std::string& error) const = 0;
  // The same pixels as an 8-bit BGR frame, in memory the calling thread
  // reuses; `hand_over` is a device in this process that may give the frame
  // it just made for these bytes instead (may be null).
  virtual std::optional<cv::Mat> frame(const std::string& bytes, std::string& error,
                                       FrameHandOver* hand_over) const = 0;

  // How the way appears in the log: its adb sub-command line.
  std::string name() const;
};

// The way of each method, made once.
const CaptureWay& capture_way(CaptureMethod method);

}  // namespace quillet
