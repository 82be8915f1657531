#pragma once

#include <functional>
#include <optional>
#include <string>

#include "adb/capture_method.h"
#include "adb/captured_image.h"
#include "platform/runtime.h"

namespace quillet {

// Asks the device's screencap for the current screen, one adb call each time.
// `shell screencap -p` is the reference method. When the runtime carries
// capture methods, the first capture of a device takes the reference and,
// once that gave a picture, measures the other methods on the same screen
// and keeps the fastest that gives the reference's pixels; a chosen method
// that fails later gives way to the reference for that device. A capture that
// timed out while measuring ends the measuring for the device's connection.
class Screenshot {
 public:
  explicit Screenshot(std::string adb_path = "adb", std::optional<std::string> device_id = {},
                      std::optional<std::string> window_title = {},
                      Runtime runtime = Runtime::system());

  // Once `stopped` gives true no capture is taken: each one gives nothing,
  // without a line, and a measurement under way ends before its next
  // capture. The owner's stop flag, read from the capture's thread; the
  // owner outlives this object's use.
  void set_stop_check(std::function<bool()> stopped) { stopped_ = std::move(stopped); }

  // For its life the stop check is set aside: the way back to the main
  // screen that a script still takes after a stop by design looks at the
  // screen it taps. Made and ended on the capture's thread.
  class BackOut {
   public:
    explicit BackOut(Screenshot& screenshot)
        : screenshot_(screenshot), before_(screenshot.backing_out_) {
      screenshot_.backing_out_ = true;
    }
    ~BackOut() { screenshot_.backing_out_ = before_; }
    BackOut(const BackOut&) = delete;
    BackOut& operator=(const BackOut&) = delete;

   private:
    Screenshot& screenshot_;
    bool before_;
  };

  // The decoded screen, or nothing (with "捕获截图失败: {error}" printed).
  std::optional<CapturedImage> capture_to_memory();

  // The same capture straight as a frame (8-bit BGR): the pixels of
  // pil_to_cv2(capture_to_memory()), decoded without the conversions between
  // and into memory the thread reuses once the frame is let go.
  std::optional<cv::Mat> capture_frame();

  // One capture by `method` alone, without the choice or the fallback (for
  // comparing methods); a failure prints its line like any other.
  std::optional<cv::Mat> capture_frame(CaptureMethod method);

  // Captures into a PNG file on the PC through the device's scratch file.
  // Without a path adb writes "screenshot.png" into the working directory.
  std::optional<std::string> capture(const std::optional<std::string>& output_path = {});

  std::string adb_path;
  std::optional<std::string> device_id;
  std::optional<std::string> window_title;

 private:
  // The bytes of one capture by `method`, or nothing with `error` set;
  // `device_gone` tells that adb itself found no such device, `timed_out`
  // that the call ran past its bound.
  std::optional<std::string> fetch_capture(CaptureMethod method, std::string& error,
                                           bool* device_gone = nullptr, bool* timed_out = nullptr);
  std::optional<CapturedImage> image_by(CaptureMethod method, std::string& error,
                                        bool* device_gone = nullptr, bool* timed_out = nullptr);
  std::optional<cv::Mat> frame_by(CaptureMethod method, std::string& error,
                                  bool* device_gone = nullptr);
  // The method this capture uses, measuring them first on a device's first
  // capture; `measured` then holds that capture's reference image.
  CaptureMethod method_for_this_capture(std::optional<CapturedImage>& measured, std::string& error,
                                        bool& failed);
  std::optional<CapturedImage> measure_methods(std::string& error, bool& failed);
  // Captures with `method` through `by`, falling back to the reference.
  template <typename Image, typename By>
  std::optional<Image> capture_falling_back(CaptureMethod method, By by);
  std::string device_key() const { return device_id.value_or(""); }
  bool stopped() const { return !backing_out_ && stopped_ && stopped_(); }

  Runtime runtime_;
  std::function<bool()> stopped_;
  bool backing_out_ = false;
};

}  // namespace quillet
