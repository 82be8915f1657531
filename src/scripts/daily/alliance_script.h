#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "adb/screenshot.h"
#include "image_recognition/image_recognizer.h"
#include "mouse/mouse_simulator.h"
#include "platform/runtime.h"
#include "scripts/common/battle_actions.h"
#include "scripts/common/menu_navigator.h"
#include "scripts/common/run_control.h"
#include "scripts/common/script_steps.h"

namespace quillet {

// The once-a-day alliance trial: from the main screen into the alliance
// menu, accept the trial, fight it on auto, close the result and back out.
// With no first fight button the trial counts as fought today.
class AllianceScript {
 public:
  AllianceScript(std::string device_id, std::string adb_path = "adb",
                 std::optional<std::string> window_title = {}, Runtime runtime = Runtime::system());

  virtual ~AllianceScript() = default;

  virtual void start();
  // Ends every wait, the battle's too; a stopped instance is not started again.
  virtual void stop();

  std::optional<MatchResult> recognize(const std::optional<cv::Mat>& frame,
                                       const std::string& template_name, double threshold = 0.8);
  // Polls until the template is seen and taps it (true); false when stopped
  // or after `kDailyButtonWait` seconds without it (with a line saying so).
  bool wait_and_click(const std::string& template_name, const ImageRecognizer* recognizer = nullptr,
                      double interval = 1.0, double threshold = 0.8);
  void _return_to_main_screen();

  std::string device_id;
  std::string adb_path;
  std::atomic<bool> running{false};
  // A stop asked before start() ran: kept for the whole run (run_control.h).
  std::atomic<bool> stop_asked{false};

 private:
  bool stopped() const { return !running.load(); }
  StepContext steps() const;
  // A fixed pause of the run, cut short by a stop.
  void pause(double seconds) { pause_while_running(*runtime_.clock, running, seconds); }
  void finish();
  bool find_first_fight_button();
  void close_result_screen();

  Runtime runtime_;
  std::shared_ptr<Screenshot> screenshot_;
  std::shared_ptr<MouseSimulator> mouse_;
  ImageRecognizer alliance_;
  ImageRecognizer common_;
  MenuNavigator navigator_;
  BattleActions battle_;
};

// What the alliance trial searches, its navigator's and battle's included.
TemplateUses alliance_templates();

}  // namespace quillet
