#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "device_shell.h"
#include "platform/clock.h"
#include "scenario.h"
#include "scene_renderer.h"

namespace quillet::sim {

// One input the device received, with the virtual (or real) time it came.
struct InputEvent {
  double time = 0;
  std::string kind;  // "tap", "swipe", "keyevent", "text", "broadcast", "sendevent", "ime"
  std::vector<std::string> args;  // the tool's arguments after its sub-command
  std::string scene;              // the scene showing when it arrived
};

// The simulated game and the device around it. Every public call is safe from
// any thread; time comes from the clock handed in, so timers run in virtual
// time under tests and in real time behind the daemon.
class SimDevice {
 public:
  SimDevice(Scenario scenario, std::shared_ptr<Clock> clock, std::string template_root = {});

  // Host side: the devices `adb devices` lists, with offline windows applied.
  std::vector<DeviceEntry> devices();
  void add_device(const std::string& serial);
  bool remove_device(const std::string& serial);
  // Takes the game's own device offline or back, whatever the scenario says.
  void set_online(bool online);
  // False inside an offline window of the faults, or after set_online(false).
  bool is_online();
  // Called with every input as it is recorded, under the device's lock.
  void set_event_listener(std::function<void(const InputEvent&)> listener);
  // Called with every entry of the record (inputs and captures) as it is
  // made, under the device's lock: a test can act at the n-th look or input.
  void set_record_listener(std::function<void(const InputEvent&)> listener);

  // One command line as the device's shell receives it.
  ShellReply shell(const std::string& command_line);
  // Seconds a command line takes beyond the usual, from the slow-command faults;
  // `late` (when given) tells whether the command takes effect even so.
  double extra_delay(const std::string& command_line, bool* late = nullptr);
  // Seconds a capture by this way takes on the scenario's slower device
  // (its `capture_delay`); 0 for any other command line.
  double capture_delay(bool exec_out, const std::string& command_line);
  // Encodes every PNG capture afresh, as a device does, instead of handing
  // out the PNG kept for an unchanged screen (the daemon, in real time).
  void set_encode_every_capture(bool every);
  // Runs a command line once the clock reaches `at`: a slow command whose
  // caller stopped waiting for it.
  void deliver_late(const std::string& command_line, double at);

  std::optional<std::string> read_file(const std::string& path);
  void write_file(const std::string& path, const std::string& content);
  void install_package(const std::string& package);

  std::string current_scene();
  // The game's lifecycle (game_lifecycle.cpp): whether its process runs, and
  // how many times the link has dropped so far (the daemon closes its
  // transports at each).
  bool game_running();
  int drops_so_far();
  // The inputs alone (what the event listener hears), and the same with every
  // capture among them (kind "capture", args {"failed"} when it failed).
  std::vector<InputEvent> events();
  std::vector<InputEvent> record();
  std::string typed_text();
  int counter(const std::string& name);
  bool translates_line_ends();
  void with_faults(const std::function<void(Faults&)>& change);
  // The current screen as BGR pixels (what a capture decodes to).
  cv::Mat screen();
  SceneRenderer& renderer() { return renderer_; }

 private:
  using Tool = ShellReply (SimDevice::*)(const std::vector<std::string>&);

  void update_locked();
  void run_late_locked(double at, const std::string& command_line);
  double now_locked() const { return effect_time_ ? *effect_time_ : clock_->monotonic(); }
  void enter_locked(const Target& target, double at);
  void record_locked(const std::string& kind, std::vector<std::string> args);
  void record_capture_locked(bool failed);
  bool capture_fails_now_locked();
  void apply_locked(const CounterChanges& changes);
  bool offline_locked();
  const Scene& scene_locked() const { return scenario_.scenes.at(scene_); }
  std::vector<std::string> expand_locked(const std::string& pattern);

  ShellReply run_tool(const std::vector<std::string>& argv);
  ShellReply tool_input(const std::vector<std::string>& argv);
  ShellReply tool_screencap(const std::vector<std::string>& argv);
  std::string raw_capture_locked(int picture);
  ShellReply tool_sendevent(const std::vector<std::string>& argv);
  ShellReply tool_pm(const std::vector<std::string>& argv);
  ShellReply tool_settings(const std::vector<std::string>& argv);
  ShellReply tool_ime(const std::vector<std::string>& argv);
  ShellReply tool_am(const std::vector<std::string>& argv);
  ShellReply tool_getprop(const std::vector<std::string>& argv);
  ShellReply tool_cat(const std::vector<std::string>& argv);
  ShellReply tool_ls(const std::vector<std::string>& argv);
  ShellReply tool_rm(const std::vector<std::string>& argv);
  ShellReply tool_echo(const std::vector<std::string>& argv);
  ShellReply tool_pidof(const std::vector<std::string>& argv);
  ShellReply tool_dumpsys(const std::vector<std::string>& argv);
  ShellReply tool_monkey(const std::vector<std::string>& argv);
  ShellReply am_start(const std::vector<std::string>& argv);
  ShellReply am_force_stop(const std::vector<std::string>& argv);

  // The game's lifecycle events due by `now`, earliest first: a crash or a
  // drop; false when none was due before `before`.
  bool lifecycle_due_locked(double now, double before);
  bool frozen_locked();
  void launch_game_locked();
  void drop_restored_locked(const std::string& serial);

  void tap_locked(double x, double y);
  void key_locked(const std::string& key);
  // The current scene's answer to a swipe and to typed text (gestures.cpp).
  void swipe_locked(double x1, double y1, double x2, double y2);
  void text_locked(const std::string& text);
  std::string input_devices_text() const;

  Scenario scenario_;
  std::shared_ptr<Clock> clock_;
  SceneRenderer renderer_;
  std::recursive_mutex mutex_;
  double origin_;
  std::string scene_;
  double entered_at_ = 0;
  std::map<std::string, size_t> sequence_positions_;
  bool input_arrived_ = false;  // since the current scene was entered
  int captures_ = 0;            // picks a jittered scene's picture
  int scene_captures_ = 0;      // good captures since the current scene was entered
  int raw_captures_ = 0;        // raw captures so far (for the raw fault)
  bool encode_every_capture_ = false;
  std::multimap<double, std::string> late_commands_;
  std::optional<double> effect_time_;  // while a late command runs: when it lands
  std::vector<InputEvent> events_;
  std::vector<InputEvent> record_;
  std::string typed_;
  std::optional<bool> online_override_;
  bool game_running_ = true;
  int game_pid_ = 0;
  int next_pid_ = 4242;
  size_t next_crash_ = 0;
  size_t next_drop_ = 0;
  int drops_ = 0;
  std::optional<std::string> dropped_serial_;  // gone from `adb devices` until connected
  double freeze_cleared_at_ = -1;              // seconds since start of the last force-stop
  std::function<void(const InputEvent&)> event_listener_;
  std::function<void(const InputEvent&)> record_listener_;
  PopupSchedule popups_;
  SceneHistory history_;  // where "<back" leads
  static const std::map<std::string, Tool>& tools();
};

}  // namespace quillet::sim
