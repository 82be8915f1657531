#include "adb/capture_way.h"

#include "adb/png_decode.h"
#include "adb/raw_capture.h"
#include "platform/frame_hand_over.h"

namespace quillet {

namespace {

// screencap -p: a PNG, through the shell (whose transport may translate
// line ends) or straight through exec-out.
class PngCapture : public CaptureWay {
 public:
  PngCapture(CaptureMethod method, std::vector<std::string> arguments)
      : method_(method), arguments_(std::move(arguments)) {}

  CaptureMethod method() const override { return method_; }
  std::vector<std::string> arguments() const override { return arguments_; }
  std::string received(std::string bytes) const override {
    return undo_line_end_translation(std::move(bytes));
  }
  std::optional<CapturedImage> image(const std::string& bytes, std::string& error) const override {
    return decode_capture(bytes, error);
  }
  std::optional<cv::Mat> frame(const std::string& bytes, std::string& error,
                               FrameHandOver* hand_over) const override {
    if (hand_over)
      if (auto handed = hand_over->frame_for(bytes))
        return handed;
    return decode_capture_frame(bytes, error);
  }

 private:
  CaptureMethod method_;
  std::vector<std::string> arguments_;
};

// exec-out screencap: the unencoded pixels behind a small header.
class RawCapture : public CaptureWay {
 public:
  CaptureMethod method() const override { return CaptureMethod::kExecOutRaw; }
  std::vector<std::string> arguments() const override { return {"exec-out", "screencap"}; }
  std::optional<CapturedImage> image(const std::string& bytes, std::string& error) const override {
    return decode_raw_capture(bytes, error);
  }
  std::optional<cv::Mat> frame(const std::string& bytes, std::string& error,
                               FrameHandOver*) const override {
    return decode_raw_capture_frame(bytes, error);
  }
};

}  // namespace

std::string CaptureWay::name() const {
  return capture_method_name(method());
}

const CaptureWay& capture_way(CaptureMethod method) {
  static const PngCapture shell_png(CaptureMethod::kShellPng, {"shell", "screencap", "-p"});
  static const PngCapture exec_out_png(CaptureMethod::kExecOutPng, {"exec-out", "screencap", "-p"});
  static const RawCapture exec_out_raw;
  switch (method) {
    case CaptureMethod::kShellPng:
      break;
    case CaptureMethod::kExecOutPng:
      return exec_out_png;
    case CaptureMethod::kExecOutRaw:
      return exec_out_raw;
  }
  return shell_png;
}

}  // namespace quillet
