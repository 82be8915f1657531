#pragma once

#include "scripts/trials/lobby_frame_script.h"

namespace quillet {

// The team lobby trial: the captain presses match; a member never taps in
// the lobby and plays the battle that the captain's match brings up.
class TwinTrialScript : public LobbyFrameScript {
 public:
  TwinTrialScript(std::string device_id, std::string adb_path = "adb", ArenaOptions options = {},
                  std::string role = "captain", Runtime runtime = Runtime::system());

  bool is_lobby(const cv::Mat& frame) override;
  bool _check_stop_conditions();

  const std::string role;

 protected:
  bool repress_while_matching() const override { return role == "captain"; }
  bool lobby_stop_check() override { return _check_stop_conditions(); }
  bool lobby_hold(const cv::Mat&, double) override { return role == "member"; }
  bool after_result_stop_check() override { return _check_stop_conditions(); }
};

// "队长（负责点击匹配）" or "队员（等待队长匹配）".
std::string twin_role_name(const std::string& role);

// What a twin trial searches.
TemplateUses twin_trial_templates();

}  // namespace quillet
