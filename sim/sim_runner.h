#pragma once

#include <memory>

#include "platform/clock.h"
#include "platform/frame_hand_over.h"
#include "platform/process_runner.h"
#include "sim_device.h"

namespace quillet::sim {

// Answers `adb` argument vectors from the simulated device, in the clock's
// time: every command costs a little device time, a slow command costs its
// delay, and one slower than the caller's bound is cut as a real hang would be.
// It also hands over the frames of the captures it answers, so a script in
// the same process need not decode them.
class SimRunner : public ProcessRunner, public FrameHandOver {
 public:
  SimRunner(std::shared_ptr<SimDevice> device, std::shared_ptr<Clock> clock);

  ProcessResult run(const std::vector<std::string>& argv, double timeout_seconds) override;
  std::optional<cv::Mat> frame_for(const std::string& png) override;

  // Virtual seconds each kind of command takes.
  static constexpr double kCommandCost = 0.05;
  static constexpr double kCaptureCost = 0.2;
  static constexpr double kInstallCost = 2.0;

 private:
  ProcessResult host_command(const std::vector<std::string>& args,
                             const std::optional<std::string>& serial);
  std::optional<std::string> select_device(const std::optional<std::string>& serial,
                                           std::string& error);

  std::shared_ptr<SimDevice> device_;
  std::shared_ptr<Clock> clock_;
};

// LF to CR LF, as an old shell transport does to everything it carries.
std::string translate_line_ends(const std::string& bytes);

}  // namespace quillet::sim
