#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/runtime.h"
#include "watchdog/evidence_store.h"
#include "watchdog/game_identity.h"
#include "watchdog/recovery_caps.h"
#include "watchdog/watched_kind.h"
#include "watchdog/watching_runner.h"

namespace quillet {

struct WatchdogSettings {
  std::string adb_path = "adb";
  std::optional<std::string> device_id;
  GameIdentity game;  // unknown: no relaunch (said once)
  RecoveryCaps caps;
  // Where the evidence goes; none: no folders are written.
  std::optional<std::string> evidence_root;
  EvidenceBounds evidence_bounds;
  // Told the line that ends a run the ladder gave up on (a notification).
  std::function<void(const std::string&)> notify;
};

// How a watched run ended.
enum class WatchOutcome {
  kFinished,  // the kind's run ended by itself with the game in place
  kStopped,   // stopped from outside
  kFailed,    // an error ended the kind's run
  kGaveUp,    // the ladder could not bring it back, or its caps were reached
};

// Runs a kind under watch on the calling thread: a fresh run on a runtime
// whose runner is watched; when the game is gone, frozen or the device
// unreachable, the run is stopped (its own stop rule holds) and the ladder
// climbs: the link restored (`adb connect`, then `adb reconnect`) for an
// unreachable device; the game force-stopped, launched and awaited on its
// main screen for the others; then the kind begins again from its entry.
// Every failure, watchdog act and recovery leaves an evidence folder.
class Watchdog {
 public:
  Watchdog(WatchedKind kind, WatchdogSettings settings, Runtime runtime);

  WatchOutcome run();
  // Any thread, any time (before run() too): the stop is kept, the current
  // run is stopped, and no rung of the ladder sends anything after it.
  void stop();

  // True from run()'s beginning until it returns.
  bool running() const { return running_.load(); }
  int recoveries() const { return recoveries_total_; }

 private:
  // The next rung for `signal`; false when the run ends here (with its line).
  bool recover(const WatchSignal& signal);
  bool restore_link();
  bool device_answers();
  bool relaunch_to_main_screen();
  bool within_hourly_cap();
  void give_up(const std::string& line);
  void keep_evidence(const std::string& reason, const std::vector<std::string>& captures,
                     bool announce = true);
  bool pause(double seconds);

  WatchedKind kind_;
  WatchdogSettings settings_;
  Runtime runtime_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stop_asked_{false};
  std::mutex current_mutex_;
  std::shared_ptr<Script> current_;  // the kind's script now running
  std::function<std::vector<std::string>()> log_lines_;
  std::optional<EvidenceStore> evidence_;
  std::deque<double> recovery_times_;  // within the last hour
  int failed_in_row_ = 0;
  int recoveries_total_ = 0;
};

// "[看门狗]" and the line: every line the watchdog prints begins so.
std::string watchdog_line(const std::string& text);

}  // namespace quillet
