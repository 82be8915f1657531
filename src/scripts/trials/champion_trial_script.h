#pragma once

#include <limits>
#include <optional>
#include <string>

#include "scripts/trials/lobby_frame_script.h"

namespace quillet {

// The champion trial, played one frame at a time like the lobby trials: in
// from the main screen (or from the lobby), the lobby reward, a match of up
// to three rounds each opened with the coordinate script "1手断1手", until
// the champion screen or the lobby closes the match. Complete matches are
// counted up to the target.
class ChampionTrialScript : public LobbyFrameScript {
 public:
  static constexpr double ENTER_TIMEOUT = 90;
  static constexpr double MATCH_TIMEOUT = 180;
  static constexpr double ROUND_TIMEOUT = 60;
  static constexpr double BATTLE_TIMEOUT = 1200;
  static constexpr double RESULT_TIMEOUT = 90;
  static constexpr double REWARD_WAIT = 2.5;
  static constexpr double BATTLE_START_WAIT = 18;
  static inline const char* const ROUND_SCRIPT = "1手断1手";

  // Negative targets count as no limit; the arena options lose their own
  // scripts, limit and battle extras (see champion_options).
  ChampionTrialScript(std::string device_id, std::string adb_path = "adb", int max_matches = 0,
                      ArenaOptions options = {}, Runtime runtime = Runtime::system());

  void handle_frame(const cv::Mat& frame) override;
  bool is_lobby(const cv::Mat& frame) override;
  // "champion", "fled", "result", "battle", or "timeout" (also on a stop).
  std::string _wait_for_battle_start(double limit = BATTLE_START_WAIT);
  bool _handle_setup_lost();
  void _mark_match_complete(const std::string& reason);

  const int max_matches;
  bool match_active = false;
  bool match_battle_started = false;
  bool reward_checked = false;
  double reward_clicked_at = 0;
  bool battle_setup_done = false;
  int round_no = 0;
  double _last_enter_click = -std::numeric_limits<double>::infinity();

 protected:
  void reset_run_state() override;

 private:
  // A champion template at 0.9 unless told otherwise; nothing on a frame
  // smaller than the template.
  std::optional<MatchResult> mark(const cv::Mat& frame, const std::string& name,
                                  double threshold = 0.9);
  bool battle_screen(const cv::Mat& frame);
  bool result_mark(const cv::Mat& frame);
  void entry_step(const cv::Mat& frame, double now);
  void lobby_step(const cv::Mat& frame, double now);
  void matching_step(const cv::Mat& frame, double now);
  void round_start_step(const cv::Mat& frame, double now);
  void battle_phase_step(const cv::Mat& frame, double now);
  void result_phase_step(const cv::Mat& frame, double now);
  // The champion screen, the lobby and a result mark, as every phase after
  // matching reads them; true when one of them decided the frame.
  bool match_end_step(const cv::Mat& frame, const std::string& lobby_reason);
  // Waits for the round's real start and opens it; true once it is open.
  bool battle_setup();
  void champion_seen();
  void result_seen();
};

// The champion's battle options: the arena settings without their own
// scripts, limit, ninjas, ultimates and beg step; one fixed round script.
ArenaOptions champion_options(ArenaOptions options);

// What a champion trial searches.
TemplateUses champion_trial_templates();

}  // namespace quillet
