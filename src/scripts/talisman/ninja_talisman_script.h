#pragma once

#include <atomic>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

#include "adb/screenshot.h"
#include "image_recognition/image_recognizer.h"
#include "mouse/mouse_simulator.h"
#include "platform/runtime.h"
#include "scripts/common/menu_navigator.h"
#include "scripts/common/run_control.h"

namespace quillet {

// Talisman wishes without end: the one-click wish again and again, its
// results clicked through, the rightmost daruma tapped when it lights up.
// A full bag is cleared on the spot: the bag filtered to purple, one purple
// level-1 talisman chosen as the target and fed up to eight others. The
// secondary-password dialog is answered with the password (never printed)
// and told to stay quiet for the day. Five failed wishes in a row end it.
class NinjaTalismanScript {
 public:
  enum class State { kPassword, kFull, kResult, kDraw, kInventory, kUnknown, kTimeout };

  static constexpr int kMostMaterials = 8;
  static constexpr int kMostFailures = 5;

  NinjaTalismanScript(std::string device_id, std::string adb_path = "adb",
                      std::optional<std::string> window_title = {},
                      std::optional<std::string> tow_password = {},
                      Runtime runtime = Runtime::system());
  virtual ~NinjaTalismanScript() = default;
  NinjaTalismanScript(const NinjaTalismanScript&) = delete;
  NinjaTalismanScript& operator=(const NinjaTalismanScript&) = delete;

  virtual void start();
  virtual void stop() { ask_stop(running, stop_asked); }

  // One capture read against the screen states in their priority.
  State current_state();
  // Polls every 0.6 s until one of `wanted` shows or `limit` seconds pass;
  // the last state read then (kTimeout when none was read).
  State wait_state(std::initializer_list<State> wanted, double limit);

  // Each gives false when stopped or when its screen cannot be reached.
  bool handle_password();
  bool open_draw_page();
  bool reach_bag();
  bool prepare();
  bool bag_full();
  bool purple_filter();
  bool choose_upgrade_target();
  bool choose_materials();
  bool upgrade_and_consume();
  // Whether the rightmost daruma is lit on a fresh capture.
  bool daruma_lit_now();

  const std::string device_id;
  const std::string adb_path;
  std::shared_ptr<Screenshot> screenshot;
  std::shared_ptr<MouseSimulator> mouse;
  MenuNavigator navigator;
  std::atomic<bool> running{false};
  // A stop asked before start() ran: kept for the whole run (run_control.h).
  std::atomic<bool> stop_asked{false};
  // The bag's upgrade target, from its choice until the next clearing.
  std::optional<cv::Point> upgrade_target;

 private:
  // One capture, one match; the tap at its centre, logged. False when unseen.
  bool tap_template(const ImageRecognizer& recognizer, const std::string& name, double threshold);
  void type_password();
  void close_top_right();
  void continue_result();
  // A tap is never sent once `running` has been cleared.
  void click(int x, int y) {
    if (running)
      mouse->click(x, y);
  }
  // Cut short by a stop, so that a stop never waits out the pauses.
  void pause(double seconds) { pause_while_running(*runtime_.clock, running, seconds); }
  // The passes the ways to a page share: the dialog answered, a result
  // clicked through, the bag-full notice closed. Nothing for other states,
  // else whether the way may go on.
  std::optional<bool> step_past(State state);
  // The loop's outcome of a state that needs handling (password or full bag):
  // nothing when the state needs none, else whether the run may go on.
  std::optional<bool> handle_interruption(State state);
  bool one_wish(int& failures);
  bool count_failure(int& failures, const std::string& line);

  Runtime runtime_;
  std::optional<std::string> tow_password_;
  ImageRecognizer talisman_;
  ImageRecognizer common_;
};

// What the talisman wish searches, its navigator's included.
TemplateUses ninja_talisman_templates();

}  // namespace quillet
