#include "adb/screenshot.h"

#include <filesystem>

#include "adb/adb_command.h"
#include "adb/adb_timeouts.h"
#include "adb/png_decode.h"
#include "platform/print_sink.h"

namespace quillet {

namespace {

const char* const kDeviceScratchFile = "/sdcard/screenshot.png";

bool is_existing_file(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(std::filesystem::u8path(path), error);
}

}  // namespace

Screenshot::Screenshot(std::string path, std::optional<std::string> device,
                       std::optional<std::string> title, Runtime runtime)
    : adb_path(std::move(path)),
      device_id(std::move(device)),
      window_title(std::move(title)),
      runtime_(std::move(runtime)) {}

std::optional<std::string> Screenshot::fetch_capture(std::string& error) {
  if (adb_path != "adb" && !is_existing_file(adb_path))
    adb_path = "adb";
  ProcessResult result = runtime_.runner->run(
      device_command(adb_path, device_id, {"shell", "screencap", "-p"}), kAdbCaptureTimeout);
  error = strict_failure(result);
  if (!error.empty())
    return std::nullopt;
  return undo_line_end_translation(std::move(result.out));
}

std::optional<CapturedImage> Screenshot::capture_to_memory() {
  std::string error;
  if (auto bytes = fetch_capture(error)) {
    auto image = decode_capture(*bytes, error);
    recycle_output_buffer(std::move(*bytes));
    if (image)
      return image;
  }
  print("捕获截图失败: " + error);
  return std::nullopt;
}

std::optional<cv::Mat> Screenshot::capture_frame() {
  std::string error;
  if (auto bytes = fetch_capture(error)) {
    std::optional<cv::Mat> frame;
    if (runtime_.hand_over)
      frame = runtime_.hand_over->frame_for(*bytes);
    if (!frame)
      frame = decode_capture_frame(*bytes, error);
    recycle_output_buffer(std::move(*bytes));
    if (frame)
      return frame;
  }
  print("捕获截图失败: " + error);
  return std::nullopt;
}

std::optional<std::string> Screenshot::capture(const std::optional<std::string>& output_path) {
  auto run = [&](std::vector<std::string> arguments) {
    return runtime_.runner->run(device_command(adb_path, device_id, arguments), kAdbCaptureTimeout);
  };
  std::string error = strict_failure(run({"shell", "screencap", "-p", kDeviceScratchFile}));
  if (error.empty()) {
    std::vector<std::string> pull{"pull", kDeviceScratchFile};
    if (output_path)
      pull.push_back(*output_path);
    error = strict_failure(run(pull));
    // The scratch file goes whether or not the pull brought anything home.
    run({"shell", "rm", kDeviceScratchFile});
  }
  if (!error.empty()) {
    print("捕获截图失败: " + error);
    return std::nullopt;
  }
  return output_path ? *output_path : std::string("screenshot.png");
}

}  // namespace quillet
