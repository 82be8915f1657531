#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "adb/adb_manager.h"
#include "adb/screenshot.h"
#include "cli/cli_context.h"
#include "platform/print_sink.h"

namespace quillet::cli {

namespace {

int devices(CliContext& context, const std::vector<std::string>& args) {
  if (!args.empty())
    return usage_error("devices 不接受参数");
  ADBManager manager(context.adb_path, context.runtime);
  // No device is an answer; no answer from adb is a failure.
  const auto serials = manager.list_devices();
  if (!serials)
    return 1;
  for (const auto& serial : *serials)
    print(serial);
  return 0;
}

int screenshot(CliContext& context, const std::vector<std::string>& args) {
  if (args.size() > 1)
    return usage_error("用法: screenshot [FILE]");
  const std::string file = args.empty() ? "screenshot.png" : args.front();
  Screenshot capture(context.adb_path, context.device_id, {}, context.runtime);
  auto image = capture.capture_to_memory();
  if (!image)
    return 1;
  cv::Mat bgr;
  cv::cvtColor(image->pixels, bgr, image->has_alpha() ? cv::COLOR_RGBA2BGRA : cv::COLOR_RGB2BGR);
  bool written = false;
  try {
    written = cv::imwrite(file, bgr);
  } catch (const cv::Exception& failure) {
    print(std::string("保存截图失败: ") + failure.what());
    return 1;
  }
  if (!written) {
    print("保存截图失败: " + file);
    return 1;
  }
  print("截图已保存: " + file + " (" + std::to_string(image->width()) + "x" +
        std::to_string(image->height()) + ")");
  return 0;
}

}  // namespace

void add_device_commands(std::map<std::string, CliCommand>& table) {
  table["devices"] = devices;
  table["screenshot"] = screenshot;
}

}  // namespace quillet::cli
