#pragma once

#include <optional>
#include <string>

#include "platform/runtime.h"
#include "watchdog/game_identity.h"

namespace quillet {

// The game's process on the device, through `adb shell`: is it running,
// what is in front, force-stop and launch. Every call is one adb command on
// the runtime's runner; a failure of adb itself gives nothing or false.
class GameControl {
 public:
  GameControl(std::string adb_path, std::optional<std::string> device_id, GameIdentity game,
              Runtime runtime);

  // `pidof PACKAGE`: true with a process id, false when the device says there
  // is none, nothing when adb could not ask.
  std::optional<bool> process_running();
  // The package of the resumed activity (`dumpsys activity activities`).
  std::optional<std::string> front_package();
  bool force_stop(std::string& error);
  // `am start -n PACKAGE/ACTIVITY`, or without an activity `monkey -p
  // PACKAGE -c android.intent.category.LAUNCHER 1`.
  bool launch(std::string& error);

 private:
  ProcessResult shell(const std::vector<std::string>& words);

  std::string adb_path_;
  std::optional<std::string> device_id_;
  GameIdentity game_;
  Runtime runtime_;
};

// The component of the resumed activity in `dumpsys activity activities`
// output ("mResumedActivity: ActivityRecord{… u0 PACKAGE/ACTIVITY t12}", or
// "ResumedActivity:" on newer systems); nothing when no line names one.
std::optional<std::string> parse_resumed_activity(const std::string& dumpsys);

}  // namespace quillet
