#pragma once

#include "scripts/trials/lobby_frame_script.h"

namespace quillet {

// The plain lobby trial: match, battle, result, back to the lobby, until
// the win target or the third loss.
class PeakTrialScript : public LobbyFrameScript {
 public:
  PeakTrialScript(std::string device_id, std::string adb_path = "adb", ArenaOptions options = {},
                  Runtime runtime = Runtime::system());

  bool is_lobby(const cv::Mat& frame) override;
  bool _check_stop_conditions();

 protected:
  bool lobby_stop_check() override { return _check_stop_conditions(); }
  bool after_result_stop_check() override { return _check_stop_conditions(); }
};

// The stop checks the peak and twin trials share: the win target, then the
// third loss; each logs its line with the mode's prefix and stops the run.
bool check_trial_stop_conditions(ArenaScript& script, const std::string& prefix);

// The lobby of the peak and twin trials: its title and match button.
bool title_lobby_seen(LobbyFrameScript& script, const cv::Mat& frame);

// What a peak trial searches.
TemplateUses peak_trial_templates();

}  // namespace quillet
