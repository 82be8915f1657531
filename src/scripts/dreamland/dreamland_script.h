#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "adb/screenshot.h"
#include "image_recognition/image_recognizer.h"
#include "mouse/mouse_simulator.h"
#include "platform/runtime.h"
#include "scripts/common/run_control.h"
#include "scripts/common/template_use.h"
#include "scripts/dreamland/dreamland_targets.h"

namespace quillet {

// The dreamland exploration, unattended and without end: from the
// dreamland's main screen onto its map, then floor by floor the camps and
// the enemies found on the map, the events after each battle (buff, assist,
// theme), and the next floor after a theme choice. Runs until stopped.
class DreamlandScript {
 public:
  // How the events after a battle ended.
  enum class EventsEnd {
    kOnMap,    // the map showed twice in a row
    kStopped,  // the run was stopped
    kLeft,     // the dreamland's main screen showed, or the loop ran out of rounds
  };

  // Rounds of the event loop in a row without any event, and rounds in all,
  // after which the loop leaves the screen to the passes' own handling.
  static constexpr int kQuietEventRounds = 20;
  static constexpr int kEventRounds = 40;

  explicit DreamlandScript(std::string device_id, std::string adb_path = "adb",
                           Runtime runtime = Runtime::system());
  virtual ~DreamlandScript() = default;
  DreamlandScript(const DreamlandScript&) = delete;
  DreamlandScript& operator=(const DreamlandScript&) = delete;

  virtual void start();
  virtual void stop();

  bool is_in_main_menu();
  bool is_in_map();

  // The targets of the floor now shown, from five captures per template.
  FloorPlan _recognize_targets();
  void _explore_floor();
  bool _click_start_button();
  bool _wait_for_map(double timeout);
  bool _fight_enemy(const DreamlandTarget& enemy);
  bool _handle_camp(const DreamlandTarget& camp);
  EventsEnd _handle_post_battle_events();
  bool _check_buff_event();
  bool _check_help_event();
  bool _check_theme_event();
  void _handle_buff_event();
  void _handle_help_event();
  void _handle_theme_event();

  const std::string device_id;
  const std::string adb_path;
  std::atomic<bool> running{false};
  // A stop asked before start() ran: kept for the whole run (run_control.h).
  std::atomic<bool> stop_asked{false};
  std::atomic<int> current_floor{1};

 private:
  void run_pass(int pass, int& misses);
  void recover();
  // After a camp or a fight: true when the floor is done because the next
  // one began (a theme choice just handled, or one showing now).
  bool moved_to_next_floor();
  bool tap_template(const std::string& name, double threshold, const std::string& failure);
  bool wait_template(const std::string& name, double threshold, double timeout, double interval);
  std::optional<std::string> wait_battle_end();
  bool event_seen(const std::string& name, const std::string& seen_line,
                  const std::string& failure);
  void press_take_button(const cv::Mat& frame);
  std::optional<MatchResult> seen(const std::optional<cv::Mat>& frame, const std::string& name,
                                  double threshold) const;

  std::optional<cv::Mat> capture() { return screenshot_->capture_frame(); }
  // A tap is never sent once `running` has been cleared.
  void tap(const cv::Point& point) {
    if (running)
      mouse_->click(point.x, point.y);
  }
  // Cut short by a stop, so that a stop never waits out the pauses.
  void wait(double seconds) { pause_while_running(*runtime_.clock, running, seconds); }
  double now() { return runtime_.clock->monotonic(); }

  Runtime runtime_;
  std::shared_ptr<Screenshot> screenshot_;
  std::shared_ptr<MouseSimulator> mouse_;
  ImageRecognizer recognizer_;
  // Set by the event loop: a theme choice it handled moved to the next floor
  // (counted there), or it left the map to the passes' own handling.
  bool floor_moved_ = false;
  bool left_map_ = false;
};

// What the dreamland explorer searches.
TemplateUses dreamland_templates();

}  // namespace quillet
