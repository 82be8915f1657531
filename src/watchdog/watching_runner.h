#pragma once

#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/process_runner.h"
#include "scripts/common/watch_profile.h"
#include "watchdog/game_control.h"
#include "watchdog/watch_signal.h"

namespace quillet {

// Whole seconds, as the watchdog's lines give them.
inline std::string seconds_text(double seconds) {
  return std::to_string(static_cast<long>(std::lround(seconds)));
}

// Stands between a run and the device's adb: every command the run sends
// passes through unchanged, and the watcher reads them as they go. From the
// captures it keeps a digest of each picture and the last few pictures
// themselves, from the taps their points, and between two commands, now
// and then, it asks the device whether the game still runs (through the
// same runner: no second connection). The first sign of trouble is kept
// and handed to `on_signal` once.
class WatchingRunner : public ProcessRunner {
 public:
  struct Target {
    std::string adb_path = "adb";
    std::optional<std::string> device_id;
    GameIdentity game;  // unknown: the game's process is never asked about
  };

  WatchingRunner(std::shared_ptr<ProcessRunner> inner, std::shared_ptr<Clock> clock, Target target,
                 WatchBounds bounds);

  ProcessResult run(const std::vector<std::string>& argv, double timeout_seconds) override;

  void on_signal(std::function<void(const WatchSignal&)> handler);
  WatchSignal signal();
  // One look at the game now (a run that ended by itself may have ended
  // because the game went): a signal when it is gone.
  WatchSignal check_game_now();
  // The last pictures the run captured, oldest first, as the device gave them.
  std::vector<std::string> last_captures();

  // How many pictures are kept for the evidence.
  static constexpr size_t kKeptCaptures = 3;

 private:
  void note_capture(const ProcessResult& result, bool failed_by_device, double now);
  void note_tap(int x, int y, double now);
  void raise(WatchSignal::Kind kind, const std::string& detail);
  WatchSignal game_gone();

  std::shared_ptr<ProcessRunner> inner_;
  std::shared_ptr<Clock> clock_;
  Target target_;
  WatchBounds bounds_;
  GameControl game_;

  std::mutex mutex_;
  WatchSignal signal_;
  std::function<void(const WatchSignal&)> handler_;
  double started_at_;
  double last_change_;                   // when the picture last changed
  long changes_ = 0;                     // how many times it changed
  std::optional<size_t> last_digest_;    // of the last good capture
  std::deque<std::string> kept_;         // the last pictures, newest last
  std::optional<double> failing_since_;  // first failed capture of the current streak
  struct Tap {
    int x, y;
    long changes;  // `changes_` when it was sent
  };
  std::deque<Tap> taps_;
  double next_game_check_;
  bool checking_game_ = false;  // the check's own commands are not watched
};

}  // namespace quillet
