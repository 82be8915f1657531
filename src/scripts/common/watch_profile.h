#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

namespace quillet {

struct Runtime;

// How long each sign of trouble may last before the watchdog acts. Each
// kind of script has its own (a battle may show one still screen for
// minutes; a menu never does).
struct WatchBounds {
  double frozen_seconds = 120;       // no new picture for this long
  double unreachable_seconds = 60;   // every capture failing for this long
  double game_check_seconds = 30;    // how often the game's process is looked at
  double main_screen_seconds = 120;  // a relaunched game's way to its main screen
  int tap_window = 15;               // the last taps looked at for a stuck tap
  int same_point_taps = 12;          // of them, this many at one point with no change: frozen
};

// Where a run of the kind begins, so that a relaunched game can be brought
// there: the game's main screen, a screen reached from it by `navigate`,
// or a screen the watchdog cannot reach (the user must open it).
struct KindEntry {
  enum class Kind { kMainScreen, kNavigated, kManual } kind = Kind::kManual;
  // From the main screen to the kind's entry; false (with its lines) when
  // the way fails or `running` is cleared.
  std::function<bool(const std::string& adb_path, const std::optional<std::string>& device_id,
                     const Runtime&, const std::atomic<bool>& running)>
      navigate = {};
};

// What the watchdog needs of a kind besides its runs. A kind that says
// nothing gets the default bounds and a manual entry.
struct WatchProfile {
  std::string label;  // "竞技场", used in the watchdog's lines; empty: the kind's id
  WatchBounds bounds = {};
  KindEntry entry = {};
  // A pipeline of other kinds: its stages are watched one by one (an
  // interrupted stage begins again, the finished ones do not), never the
  // whole run.
  bool watched_by_stages = false;

  // The bounds of a kind that waits on menus: a still screen for long is a fault.
  static WatchBounds menu_bounds() {
    WatchBounds bounds;
    bounds.frozen_seconds = 300;
    return bounds;
  }
  // The bounds of a kind that fights: a battle may show one screen for minutes.
  static WatchBounds battle_bounds() {
    WatchBounds bounds;
    bounds.frozen_seconds = 600;
    return bounds;
  }
};

}  // namespace quillet
