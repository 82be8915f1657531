#pragma once

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillet {

// The ways to ask a device's screencap for the screen. `kShellPng` is the
// reference: every other method is used only once it has given the same
// pixels on the same device.
enum class CaptureMethod {
  kShellPng,    // adb shell screencap -p (output repaired if a transport translated line ends)
  kExecOutPng,  // adb exec-out screencap -p (raw bytes, no shell transport)
  kExecOutRaw,  // adb exec-out screencap (unencoded RGBA: no PNG encode on the device)
};

inline constexpr std::array<CaptureMethod, 3> kCaptureMethods = {
    CaptureMethod::kShellPng, CaptureMethod::kExecOutPng, CaptureMethod::kExecOutRaw};

// How the method appears in the log: its adb sub-command line.
std::string capture_method_name(CaptureMethod method);

// The adb arguments after the device prefix.
std::vector<std::string> capture_method_arguments(CaptureMethod method);

// Which method each device uses, shared by every Screenshot made with one
// runtime, so that a device is measured once per connection rather than once
// per script. Safe from every thread.
class CaptureMethodRegistry {
 public:
  // `methods` are the ones a device's first capture measures, in that order;
  // the first is the reference the others are compared with and fall back to.
  explicit CaptureMethodRegistry(bool reference_only = false,
                                 std::vector<CaptureMethod> methods = {kCaptureMethods.begin(),
                                                                       kCaptureMethods.end()});

  const std::vector<CaptureMethod>& methods() const { return methods_; }
  CaptureMethod reference() const { return methods_.front(); }

  // With this set every capture takes the reference method and nothing is
  // measured (the setting for devices whose other paths misbehave).
  void set_reference_only(bool reference_only);
  bool reference_only() const;

  // What the next capture of `device` does: measure the methods (the first
  // caller of a device not yet measured; others take the reference
  // meanwhile), or capture with the method given.
  struct Next {
    bool measure = false;
    CaptureMethod method = CaptureMethod::kShellPng;
  };
  Next next(const std::string& device);

  // The measurement's outcome: the method chosen, or nothing when it could
  // not finish (the next capture measures again).
  void settle(const std::string& device, std::optional<CaptureMethod> chosen);
  // A chosen method failed: the reference alone until the device reconnects.
  void fall_back(const std::string& device);
  // The device went away or connected again: measure afresh next time.
  void forget(const std::string& device);

  // The method the device uses now, nothing while it is not chosen.
  std::optional<CaptureMethod> chosen(const std::string& device) const;

 private:
  enum class State { kMeasuring, kChosen };
  struct Entry {
    State state = State::kMeasuring;
    CaptureMethod method = CaptureMethod::kShellPng;
  };
  mutable std::mutex mutex_;
  bool reference_only_;
  const std::vector<CaptureMethod> methods_;
  std::map<std::string, Entry> devices_;
};

}  // namespace quillet
