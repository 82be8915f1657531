#pragma once

#include <limits>

#include "scripts/trials/lobby_frame_script.h"

namespace quillet {

// The lobby trial with a strategy: it keeps the lobby on the attacker-first
// camp (and, for "rewards", on the mode of its stage), cancels the prompt
// about too many attacker-first players, confirms the early-end prompt and
// stops when the strategy's target is reached.
class AttackDefenseTrainingScript : public LobbyFrameScript {
 public:
  static inline const std::vector<std::string> STRATEGIES = {"daily", "rewards", "default"};
  static inline const cv::Point CANCEL_POINT{780, 480};
  static inline const cv::Point NORMAL_POINT{300, 260};
  static inline const cv::Point DEATHMATCH_POINT{960, 420};
  static inline const cv::Point FIRST_POINT{480, 620};
  static inline const cv::Point SWITCH_CONFIRM_POINT{625, 550};

  AttackDefenseTrainingScript(std::string device_id, std::string adb_path = "adb",
                              ArenaOptions options = {}, std::string strategy = "daily",
                              Runtime runtime = Runtime::system());

  bool is_lobby(const cv::Mat& frame) override;
  bool _check_target();
  bool _configure_lobby(const cv::Mat& frame);

  const std::string strategy;
  int stage = 1;
  int stage_wins = 0;
  int battle_count = 0;
  int cancel_attempts = 0;
  double last_config_click = -std::numeric_limits<double>::infinity();

 protected:
  void reset_run_state() override;
  void on_back_in_lobby() override { cancel_attempts = 0; }
  bool lobby_stop_check() override { return _check_target(); }
  bool lobby_hold(const cv::Mat& frame, double now) override;
  bool matching_prompt(const cv::Mat& frame, double now) override;
  void count_result(bool win) override;
  std::string tally_line() const override;
  bool away_prompt(const cv::Mat& frame, double now) override;

 private:
  void config_tap(const cv::Point& point, const std::string& line);
};

// The strategy as the user reads it; an unknown key names itself.
std::string attack_defense_strategy_name(const std::string& strategy);

// What an attack-and-defence training searches.
TemplateUses attack_defense_templates();

}  // namespace quillet
