#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "adb/screenshot.h"
#include "image_recognition/image_recognizer.h"
#include "mouse/mouse_simulator.h"
#include "platform/runtime.h"
#include "scripts/common/menu_navigator.h"
#include "scripts/common/run_control.h"
#include "scripts/daily/ninja_fragments_list.h"
#include "scripts/daily/sweep_record.h"

namespace quillet {

// The one-click fragment sweep: claims the free stamina, then searches each
// ninja of the sweep list, opens its fragment stages through the refine or
// the star-up entry and sweeps them until nothing is left or the stamina is
// gone. A record of the game day's sweeps lets a second run skip the ninjas
// already done. A buy-stamina dialog at any moment is declined and ends the
// task.
class NinjaFragmentsScript {
 public:
  enum class Outcome { kContinue, kDone, kStop, kNoChance };

  // `record_path` defaults to the installation's record. A record that cannot
  // be opened is reported with one line and the run goes on without it.
  NinjaFragmentsScript(std::string device_id, std::string adb_path = "adb",
                       std::optional<std::string> window_title = {}, bool force_sweep = false,
                       std::optional<std::string> record_path = {},
                       Runtime runtime = Runtime::system());
  virtual ~NinjaFragmentsScript() = default;
  NinjaFragmentsScript(const NinjaFragmentsScript&) = delete;
  NinjaFragmentsScript& operator=(const NinjaFragmentsScript&) = delete;

  virtual void start();
  virtual void stop() { ask_stop(running, stop_asked); }

  // Naps of at most 0.2 s, each followed by the buy-stamina check: true once
  // the time is up, false when stopped or the check fired.
  bool _sleep(double seconds);
  // True when the task must end: a failed capture, or the dialog handled.
  bool _check_buy_power();
  bool _recognize_and_click(const std::string& name, double threshold = 0.8,
                            bool check_buy_power = true);
  bool _try_recognize_and_click(const std::string& name, double threshold = 0.8);
  bool _has_template(const std::string& name, double threshold = 0.8);
  bool _wait_until_recognize_and_click(const std::string& name, double threshold = 0.7,
                                       double interval = 0.5);
  // The stage shown ("1.png"...) and its match.
  std::optional<std::pair<std::string, MatchResult>> _recognize_stage();

  const std::string device_id;
  const std::string adb_path;
  const bool force_sweep;
  std::shared_ptr<Screenshot> screenshot;
  std::shared_ptr<MouseSimulator> mouse;
  MenuNavigator navigator;
  ImageRecognizer recognizer;
  std::atomic<bool> running{false};
  // A stop asked before start() ran: kept for the whole run (run_control.h).
  std::atomic<bool> stop_asked{false};

 private:
  // One search of a template: whether a frame was searched at all (not when
  // the check fired or the capture failed), and the match.
  struct Look {
    bool searched = false;
    std::optional<MatchResult> match;
  };
  Look look(const std::string& name, double threshold, bool check_buy_power);
  std::optional<cv::Mat> capture_or_stop();
  void click(int x, int y);
  // Cut short by a stop, so that a stop never waits out the pauses.
  void pause(double seconds) { pause_while_running(*runtime_.clock, running, seconds); }

  bool claim_stamina();
  bool sweep_ninja(const SweepNinja& ninja);
  bool sweep_by_refine(const SweepNinja& ninja);
  bool sweep_by_star_up(const SweepNinja& ninja);
  Outcome refine_stage();
  Outcome star_up_sweep();
  void finish_after_sweep_stop();
  void return_to_main_screen();
  bool already_swept(const SweepNinja& ninja);
  void record_sweep(const SweepNinja& ninja);

  Runtime runtime_;
  ImageRecognizer common_recognizer_;
  ImageRecognizer menu_recognizer_;
  std::optional<SweepRecord> record_;
};

// What the fragment sweep searches, its navigator's included.
TemplateUses ninja_fragments_templates();

}  // namespace quillet
