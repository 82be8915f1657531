#pragma once

#include <array>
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

namespace quillet {

// The seal-duel event from the game's main screen: in, match, ban one enemy
// team and pick one own team by portrait, auto battle, result, back to the
// event screen, until the goal (one battle, or with full_daily at least five
// with two wins), then out again. Each step polls captures until its mark
// shows or its tries run out.
class SealTrialScript {
 public:
  // A region (x1, y1, x2, y2), bounds included.
  struct Band {
    int x1, y1, x2, y2;
    bool contains(const cv::Point& p) const {
      return p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2;
    }
  };
  static inline const std::array<Band, 3> self_team_areas = {
      Band{180, 475, 460, 550}, Band{180, 550, 460, 625}, Band{180, 625, 460, 640}};
  static inline const std::array<Band, 3> enemy_team_areas = {
      Band{815, 475, 1165, 550}, Band{815, 550, 1165, 625}, Band{815, 625, 1165, 640}};
  static inline const std::array<cv::Point, 3> self_team_positions = {
      cv::Point{270, 495}, cv::Point{270, 555}, cv::Point{270, 615}};
  static inline const std::array<cv::Point, 3> enemy_team_positions = {
      cv::Point{1000, 495}, cv::Point{1000, 555}, cv::Point{1000, 615}};
  static inline const std::array<const char*, 3> ban_priority = {"naruto.png", "kimimaro.png",
                                                                 "madala.png"};
  static inline const std::array<const char*, 3> pick_priority = {"madala.png", "kimimaro.png",
                                                                  "naruto.png"};

  SealTrialScript(std::string device_id, std::string adb_path = "adb", bool full_daily = false,
                  Runtime runtime = Runtime::system());
  virtual ~SealTrialScript() = default;
  SealTrialScript(const SealTrialScript&) = delete;
  SealTrialScript& operator=(const SealTrialScript&) = delete;

  virtual void start();
  virtual void stop();

  bool _recognize_and_click(const std::string& template_name, double threshold = 0.8);
  bool _is_on_seal_trial_screen();
  bool _check_battle_result_screen();
  bool _check_daily_complete();

  const std::string device_id;
  const std::string adb_path;
  const bool full_daily;
  std::atomic<bool> running{false};
  // A stop asked before start() ran: kept for the whole run (run_control.h).
  std::atomic<bool> stop_asked{false};
  int total_battles = 0;
  int wins = 0;
  int losses = 0;

 private:
  void run();
  bool _ensure_main_screen();
  bool _enter_seal_trial();
  // One round from the match button to the event screen; false when the
  // run must end.
  bool play_round();
  bool _wait_matching();
  bool _cancel_matching();
  bool _handle_pre_battle();
  bool _handle_ban();
  bool confirm_ban(const cv::Point& target);
  bool wait_for_ban_mark();
  bool _handle_pick();
  // "entered" (also for a result handled after the 25-minute mark), "skip",
  // "handled_failed" when that handling could not reach the event screen, or
  // "stopped".
  std::string wait_for_battle(double round_started);
  // "win", "loss", "skip", "handled_failed" or "stopped".
  std::string wait_for_result(double round_started);
  bool _handle_battle_result();
  // A result screen found past a round's time limit, handled on screen:
  // nothing when none shows, else whether the event screen came back.
  std::optional<bool> handle_late_result();
  void _exit_to_main();
  bool main_screen_seen();

  std::optional<cv::Mat> capture() { return screenshot_->capture_frame(); }
  // A tap is never sent once `running` has been cleared.
  void tap(const cv::Point& point) {
    if (running)
      mouse_->click(point.x, point.y);
  }
  void tap_twice(const cv::Point& point);
  // Cut short by a stop, so that a stop never waits out the pauses.
  void wait(double seconds) { pause_while_running(*runtime_.clock, running, seconds); }
  double now() { return runtime_.clock->monotonic(); }
  // The centre of the first portrait, in priority order, whose best match
  // on a fresh capture reaches 0.8 inside one of the bands; its two lines
  // are logged with the step's tag and the side's name.
  std::optional<cv::Point> first_portrait_on(const std::array<Band, 3>& bands,
                                             const std::array<const char*, 3>& priority,
                                             const std::string& step, const std::string& side);

  Runtime runtime_;
  std::shared_ptr<Screenshot> screenshot_;
  std::shared_ptr<MouseSimulator> mouse_;
  ImageRecognizer recognizer_;
  ImageRecognizer menu_recognizer_;
};

// What a seal trial searches.
TemplateUses seal_trial_templates();

}  // namespace quillet
