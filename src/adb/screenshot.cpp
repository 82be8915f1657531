#include "adb/screenshot.h"

#include <cstdio>
#include <filesystem>

#include <opencv2/imgproc.hpp>

#include "adb/adb_command.h"
#include "adb/adb_timeouts.h"
#include "adb/capture_way.h"
#include "platform/print_sink.h"

namespace quillet {

namespace {

const char* const kDeviceScratchFile = "/sdcard/screenshot.png";

// Captures of each method when a device's methods are measured: enough for a
// mean that one stray slow call does not decide, few enough that a slow
// emulator's first look stays within seconds.
constexpr int kMeasureRounds = 3;

bool is_existing_file(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(std::filesystem::u8path(path), error);
}

bool same_pixels(const CapturedImage& a, const CapturedImage& b) {
  return a.pixels.size() == b.pixels.size() && a.pixels.type() == b.pixels.type() &&
         cv::norm(a.pixels, b.pixels, cv::NORM_INF) == 0;
}

// The BGR frame of a captured image (what pil_to_cv2 gives).
cv::Mat frame_of(const CapturedImage& image) {
  cv::Mat frame;
  cv::cvtColor(image.pixels, frame, image.has_alpha() ? cv::COLOR_RGBA2BGR : cv::COLOR_RGB2BGR);
  return frame;
}

std::string milliseconds_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", 1000 * seconds);
  return text;
}

}  // namespace

Screenshot::Screenshot(std::string path, std::optional<std::string> device,
                       std::optional<std::string> title, Runtime runtime)
    : adb_path(std::move(path)),
      device_id(std::move(device)),
      window_title(std::move(title)),
      runtime_(std::move(runtime)) {}

std::optional<std::string> Screenshot::fetch_capture(CaptureMethod method, std::string& error,
                                                     bool* device_gone, bool* timed_out) {
  if (adb_path != "adb" && !is_existing_file(adb_path))
    adb_path = "adb";
  const CaptureWay& way = capture_way(method);
  ProcessResult result = runtime_.runner->run(device_command(adb_path, device_id, way.arguments()),
                                              kAdbCaptureTimeout);
  error = strict_failure(result);
  if (timed_out)
    *timed_out = result.timed_out;
  if (!error.empty()) {
    // adb's own complaint ("error: device 'X' not found", "error: device
    // offline"), not the device's: the device is not there.
    if (device_gone)
      *device_gone = result.started && !result.timed_out && result.err.rfind("error: ", 0) == 0;
    return std::nullopt;
  }
  return way.received(std::move(result.out));
}

std::optional<CapturedImage> Screenshot::image_by(CaptureMethod method, std::string& error,
                                                  bool* device_gone, bool* timed_out) {
  auto bytes = fetch_capture(method, error, device_gone, timed_out);
  if (!bytes)
    return std::nullopt;
  auto image = capture_way(method).image(*bytes, error);
  recycle_output_buffer(std::move(*bytes));
  return image;
}

std::optional<cv::Mat> Screenshot::frame_by(CaptureMethod method, std::string& error,
                                            bool* device_gone) {
  auto bytes = fetch_capture(method, error, device_gone);
  if (!bytes)
    return std::nullopt;
  auto frame = capture_way(method).frame(*bytes, error, runtime_.hand_over.get());
  recycle_output_buffer(std::move(*bytes));
  return frame;
}

std::optional<CapturedImage> Screenshot::measure_methods(std::string& error, bool& failed) {
  struct Trial {
    CaptureMethod method;
    double seconds = 0;
    int equal_rounds = 0;
    bool refused = false;
  };
  // The registry's methods in its order, the reference first.
  std::vector<Trial> trials;
  for (CaptureMethod method : runtime_.capture_methods->methods())
    trials.push_back({method});
  Trial& reference = trials.front();
  const std::string device = device_key();
  enum class Outcome { kImage, kFailed, kTimedOut, kStopped };
  // One capture of the measurement, checking the stop before it.
  auto take = [&](Trial& trial, std::optional<CapturedImage>& image, std::string& why) {
    if (stopped())
      return Outcome::kStopped;
    bool timed_out = false;
    const double start = runtime_.clock->monotonic();
    image = image_by(trial.method, why, nullptr, &timed_out);
    trial.seconds += runtime_.clock->monotonic() - start;
    return image ? Outcome::kImage : timed_out ? Outcome::kTimedOut : Outcome::kFailed;
  };
  // How a measurement cut short ends: after a time-out the reference alone
  // for the rest of the connection (a hanging adb costs one time-out a look,
  // not three), otherwise measured another time. The last reference image
  // is what this capture gives.
  std::optional<CapturedImage> reference_image;
  auto cut_short = [&](Outcome outcome) {
    runtime_.capture_methods->settle(
        device, outcome == Outcome::kTimedOut ? std::optional(reference.method) : std::nullopt);
    return std::move(reference_image);
  };
  // The reference first in each round: nothing else is tried before it gave
  // a picture, and each other method is compared with its round's reference.
  for (int round = 0; round < kMeasureRounds; ++round) {
    std::optional<CapturedImage> image;
    std::string reference_error;
    const Outcome outcome = take(reference, image, reference_error);
    if (outcome != Outcome::kImage) {
      if (!reference_image && outcome != Outcome::kStopped) {
        error = reference_error;
        failed = true;
      }
      return cut_short(outcome);
    }
    reference_image = std::move(image);
    for (Trial& trial : trials) {
      if (&trial == &reference || trial.refused)
        continue;
      std::optional<CapturedImage> other;
      std::string trial_error;
      const Outcome other_outcome = take(trial, other, trial_error);
      if (other_outcome == Outcome::kImage) {
        trial.equal_rounds += same_pixels(*other, *reference_image);
        continue;
      }
      if (other_outcome != Outcome::kStopped)
        print("截图方式 " + capture_way(trial.method).name() + " 不可用: " + trial_error);
      if (other_outcome != Outcome::kFailed)
        return cut_short(other_outcome);
      trial.refused = true;
    }
  }
  // The fastest of the methods whose pixels matched the reference's on the
  // same screen. A method must be at least 1 % faster to replace the one
  // before it: a tie (or noise) keeps the reference.
  const Trial* best = &reference;
  for (const Trial& trial : trials) {
    if (&trial == &reference || trial.refused)
      continue;
    if (trial.equal_rounds == 0) {
      print("截图方式 " + capture_way(trial.method).name() + " 的像素与 " +
            capture_way(reference.method).name() + " 不同，不采用");
      continue;
    }
    if (trial.seconds < 0.99 * best->seconds)
      best = &trial;
  }
  print("截图方式: " + capture_way(best->method).name() + ", 平均 " +
        milliseconds_text(best->seconds / kMeasureRounds) + " ms");
  runtime_.capture_methods->settle(device, best->method);
  return reference_image;
}

CaptureMethod Screenshot::method_for_this_capture(std::optional<CapturedImage>& measured,
                                                  std::string& error, bool& failed) {
  if (!runtime_.capture_methods)
    return CaptureMethod::kShellPng;
  const auto next = runtime_.capture_methods->next(device_key());
  if (next.measure)
    measured = measure_methods(error, failed);
  return next.method;
}

template <typename Image, typename By>
std::optional<Image> Screenshot::capture_falling_back(CaptureMethod method, By by) {
  std::string error;
  const CaptureMethod reference =
      runtime_.capture_methods ? runtime_.capture_methods->reference() : CaptureMethod::kShellPng;
  if (method != reference) {
    if (auto image = by(method, error, nullptr))
      return image;
    print("截图方式 " + capture_way(method).name() + " 失败: " + error + "，改用 " +
          capture_way(reference).name());
    runtime_.capture_methods->fall_back(device_key());
    if (stopped())
      return std::nullopt;
  }
  bool gone = false;
  if (auto image = by(reference, error, &gone))
    return image;
  // Gone and back is a new connection: its methods are measured again.
  if (gone && runtime_.capture_methods)
    runtime_.capture_methods->forget(device_key());
  print("捕获截图失败: " + error);
  return std::nullopt;
}

std::optional<CapturedImage> Screenshot::capture_to_memory() {
  if (stopped())
    return std::nullopt;
  std::string error;
  bool failed = false;
  std::optional<CapturedImage> measured;
  const CaptureMethod method = method_for_this_capture(measured, error, failed);
  if (measured)
    return measured;
  if (failed) {
    print("捕获截图失败: " + error);
    return std::nullopt;
  }
  if (stopped())
    return std::nullopt;
  return capture_falling_back<CapturedImage>(
      method,
      [this](CaptureMethod by, std::string& e, bool* gone) { return image_by(by, e, gone); });
}

std::optional<cv::Mat> Screenshot::capture_frame() {
  if (stopped())
    return std::nullopt;
  std::string error;
  bool failed = false;
  std::optional<CapturedImage> measured;
  const CaptureMethod method = method_for_this_capture(measured, error, failed);
  if (measured)
    return frame_of(*measured);
  if (failed) {
    print("捕获截图失败: " + error);
    return std::nullopt;
  }
  if (stopped())
    return std::nullopt;
  return capture_falling_back<cv::Mat>(
      method,
      [this](CaptureMethod by, std::string& e, bool* gone) { return frame_by(by, e, gone); });
}

std::optional<cv::Mat> Screenshot::capture_frame(CaptureMethod method) {
  if (stopped())
    return std::nullopt;
  std::string error;
  if (auto frame = frame_by(method, error))
    return frame;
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
