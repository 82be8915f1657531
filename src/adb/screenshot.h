#pragma once

#include <optional>
#include <string>

#include "adb/captured_image.h"
#include "platform/runtime.h"

namespace quillet {

// Asks the device's screencap for the current screen, one adb call each time.
class Screenshot {
 public:
  explicit Screenshot(std::string adb_path = "adb", std::optional<std::string> device_id = {},
                      std::optional<std::string> window_title = {},
                      Runtime runtime = Runtime::system());

  // The decoded screen, or nothing (with "捕获截图失败: {error}" printed).
  std::optional<CapturedImage> capture_to_memory();

  // The same capture straight as a frame (8-bit BGR): the pixels of
  // pil_to_cv2(capture_to_memory()), decoded without the conversions between
  // and into memory the thread reuses once the frame is let go.
  std::optional<cv::Mat> capture_frame();

  // Captures into a PNG file on the PC through the device's scratch file.
  // Without a path adb writes "screenshot.png" into the working directory.
  std::optional<std::string> capture(const std::optional<std::string>& output_path = {});

  std::string adb_path;
  std::optional<std::string> device_id;
  std::optional<std::string> window_title;

 private:
  // The PNG bytes of one capture, or nothing with `error` set.
  std::optional<std::string> fetch_capture(std::string& error);

  Runtime runtime_;
};

}  // namespace quillet
