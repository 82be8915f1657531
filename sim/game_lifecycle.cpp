// The game as an app on the simulated device: its process, the activity in
// front, launches, force-stops, and the faults of its lifecycle (a crash, a
// frozen screen, a dropped link).
#include <algorithm>
#include <limits>

#include "sim_device.h"

namespace quillet::sim {

namespace {

// The package of a component "package/activity".
std::string package_of(const std::string& component) {
  return component.substr(0, component.find('/'));
}

}  // namespace

bool SimDevice::game_running() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  update_locked();
  return scenario_.game ? game_running_ : true;
}

int SimDevice::drops_so_far() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  update_locked();
  return drops_;
}

bool SimDevice::frozen_locked() {
  if (scenario_.game && !game_running_)
    return false;
  const double elapsed = clock_->monotonic() - origin_;
  for (const auto& w : scenario_.faults.freezes) {
    // A force-stop ends the freeze it fell into; a later one still comes.
    if (elapsed >= w.from && elapsed < w.until && freeze_cleared_at_ < w.from)
      return true;
  }
  return false;
}

bool SimDevice::lifecycle_due_locked(double now, double before) {
  constexpr double kNever = std::numeric_limits<double>::infinity();
  const auto& faults = scenario_.faults;
  const double crash_at =
      next_crash_ < faults.crashes.size() ? origin_ + faults.crashes[next_crash_] : kNever;
  const double drop_at =
      next_drop_ < faults.drops.size() ? origin_ + faults.drops[next_drop_] : kNever;
  const double at = std::min(crash_at, drop_at);
  if (at > now || at > before)
    return false;
  if (crash_at <= drop_at) {
    ++next_crash_;
    if (scenario_.game && game_running_) {
      game_running_ = false;
      game_pid_ = 0;
      enter_locked(scenario_.game->launcher, crash_at);
    }
  } else {
    ++next_drop_;
    ++drops_;
    if (!scenario_.devices.empty())
      dropped_serial_ = scenario_.devices.front().serial;
  }
  return true;
}

void SimDevice::launch_game_locked() {
  const GameLifecycle& game = *scenario_.game;
  if (game_running_) {
    // Already running: it comes to the front where it was.
    if (scene_ == game.launcher || scene_locked().app)
      enter_locked(kBackTarget, now_locked());
    return;
  }
  game_running_ = true;
  game_pid_ = next_pid_++;
  enter_locked(game.splash, now_locked());
}

ShellReply SimDevice::tool_pidof(const std::vector<std::string>& argv) {
  if (argv.size() == 2 && scenario_.game && argv[1] == scenario_.game->package && game_running_)
    return ok(std::to_string(game_pid_) + "\n");
  return {"", "", 1};
}

ShellReply SimDevice::tool_dumpsys(const std::vector<std::string>& argv) {
  if (argv.size() < 3 || argv[1] != "activity" || argv[2] != "activities")
    return ok();
  // What is in front: a scene's own app, the launcher, or the game.
  std::string component;
  if (const auto& app = scene_locked().app) {
    component = *app + "/.Main";
  } else if (scenario_.game) {
    component = game_running_ ? scenario_.game->component() : "com.android.launcher3/.Launcher";
  } else {
    return ok("ACTIVITY MANAGER ACTIVITIES (dumpsys activity activities)\n");
  }
  if (component.rfind("com.android.launcher3/", 0) == 0)
    component = "com.android.launcher3/.Launcher";
  return ok(
      "ACTIVITY MANAGER ACTIVITIES (dumpsys activity activities)\n"
      "Display #0 (activities from top to bottom):\n"
      "  Stack #1:\n"
      "    * TaskRecord{5d1e2a0 #12 A=" +
      package_of(component) +
      " U=0 StackId=1 sz=1}\n"
      "    mResumedActivity: ActivityRecord{8c3f1b2 u0 " +
      component + " t12}\n");
}

ShellReply SimDevice::tool_monkey(const std::vector<std::string>& argv) {
  std::string package;
  for (size_t i = 1; i + 1 < argv.size(); ++i) {
    if (argv[i] == "-p")
      package = argv[i + 1];
  }
  record_locked("monkey", std::vector<std::string>(argv.begin() + 1, argv.end()));
  if (!scenario_.game || package != scenario_.game->package)
    return {"", "** No activities found to run, monkey aborted.\n", 252};
  launch_game_locked();
  return ok("  bash arg: -p\n  bash arg: " + package + "\nEvents injected: 1\n");
}

ShellReply SimDevice::am_start(const std::vector<std::string>& argv) {
  std::string component;
  for (size_t i = 2; i + 1 < argv.size(); ++i) {
    if (argv[i] == "-n")
      component = argv[i + 1];
  }
  record_locked("am", std::vector<std::string>(argv.begin() + 1, argv.end()));
  const GameLifecycle* game = scenario_.game ? &*scenario_.game : nullptr;
  const bool known = game && (component == game->component() ||
                              component == game->package + "/" + game->package + game->activity);
  if (!known) {
    return {"Starting: Intent { cmp=" + component + " }\n",
            "Error type 3\nError: Activity class {" + component + "} does not exist.\n", 1};
  }
  launch_game_locked();
  return ok("Starting: Intent { cmp=" + component + " }\n");
}

ShellReply SimDevice::am_force_stop(const std::vector<std::string>& argv) {
  record_locked("am", std::vector<std::string>(argv.begin() + 1, argv.end()));
  if (argv.size() == 3 && scenario_.game && argv[2] == scenario_.game->package) {
    freeze_cleared_at_ = clock_->monotonic() - origin_;
    if (game_running_) {
      game_running_ = false;
      game_pid_ = 0;
      enter_locked(scenario_.game->launcher, now_locked());
    }
  }
  return ok();
}

}  // namespace quillet::sim
