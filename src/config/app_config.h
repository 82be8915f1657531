#pragma once

#include <array>
#include <string>
#include <vector>

#include "schedule/schedule_entry.h"

namespace quillet {

// The settings kept in config.json, with their built-in defaults. The
// password is held here in the clear; only its protected form is written.
struct AppConfig {
  std::string adb_path = "adb";
  std::string tow_password;
  bool startup_animation = true;
  std::string sa_country = "波之国";
  bool hot_spring_skip_ninja_selection = false;
  std::string flip_adventure_difficulty = "新手难度";
  std::string haijiao_mode = "刷阅历";
  std::string haijiao_5x_event = "0,1,1|0,2,2";
  std::string haijiao_6x_event = "1,1,2";
  bool obito_ultimate = false;
  int haijiao_purchase_reset = 0;
  int haijiao_scholar_setting = 0;
  int timer_shutdown_seconds = 3600;
  std::string arena_battle_mode = "rank";
  int arena_max_matches = 0;
  int champion_max_matches = 0;
  std::string attack_strategy = "daily";
  // Captures only by `shell screencap -p`, never measuring the faster ways
  // (for a device whose other ways misbehave).
  bool capture_png_only = false;
  // The game's identity on the device: its package and launch activity
  // (".MainActivity" or the class in full). Empty: the watchdog cannot
  // relaunch the game, and says so once per run.
  std::string game_package;
  std::string game_activity;
  // Runs started from the window go under the watchdog (as the command
  // line's do unless told watchdog=false).
  bool watchdog = true;
  // The timetable: the runs started on their own at their times.
  std::vector<ScheduleEntry> schedule;

  bool operator==(const AppConfig& other) const;
  bool operator!=(const AppConfig& other) const { return !(*this == other); }
};

// The file's keys, in the order they are written.
inline constexpr std::array<const char*, 22> kConfigKeys = {
    "adb_path",
    "tow_password",
    "startup_animation",
    "sa_country",
    "hot_spring_skip_ninja_selection",
    "flip_adventure_difficulty",
    "haijiao_mode",
    "haijiao_5x_event",
    "haijiao_6x_event",
    "obito_ultimate",
    "haijiao_purchase_reset",
    "haijiao_scholar_setting",
    "timer_shutdown_seconds",
    "arena_battle_mode",
    "arena_max_matches",
    "champion_max_matches",
    "attack_strategy",
    "capture_png_only",
    "game_package",
    "game_activity",
    "watchdog",
    "schedule",
};

// The most characters the in-game secondary password has.
inline constexpr size_t kTowPasswordLength = 6;

}  // namespace quillet
