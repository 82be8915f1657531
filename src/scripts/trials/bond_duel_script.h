#pragma once

#include <array>
#include <map>
#include <optional>

#include "scripts/trials/lobby_frame_script.h"

namespace quillet {

// The lobby trial with chest rewards: back in the lobby it claims the
// reward bar's ready chests before it matches again, and it looks only
// inside fixed regions of the frame.
class BondDuelScript : public LobbyFrameScript {
 public:
  static inline const std::array<cv::Point, 5> REWARD_POINTS = {
      cv::Point{666, 665}, cv::Point{850, 666}, cv::Point{935, 666}, cv::Point{1020, 666},
      cv::Point{1105, 666}};

  // A region (x1, y1, x2, y2): x1 <= x < x2, y1 <= y < y2.
  struct Region {
    int x1, y1, x2, y2;
  };
  struct RewardStatus {
    std::array<bool, 5> claimed{};
    std::array<bool, 5> ready{};
  };

  BondDuelScript(std::string device_id, std::string adb_path = "adb", ArenaOptions options = {},
                 Runtime runtime = Runtime::system());

  void handle_frame(const cv::Mat& frame) override;
  bool is_lobby(const cv::Mat& frame) override;
  bool _matches(const cv::Mat& frame, const std::string& name, const Region& rect,
                double threshold = 0.88);
  RewardStatus reward_status(const cv::Mat& frame);

  bool all_rewards_claimed = false;
  int complete_observations = 0;
  std::optional<int> pending_reward;
  std::map<int, int> reward_attempts;
  std::optional<double> popup_started;

 protected:
  void reset_run_state() override;
  std::string phase_timeout_message() const override;
  bool victory_seen(const cv::Mat& frame) override;
  bool defeat_seen(const cv::Mat& frame) override;

 private:
  void lobby_decision(const cv::Mat& frame, double now);
  // True when the chests held the decision (a tap, or a wait for one).
  bool claim_rewards(const cv::Mat& frame, double now);
};

// What a bond duel searches, each member template in its region.
TemplateUses bond_duel_templates();

}  // namespace quillet
