#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "popups.h"
#include "scroll_lists.h"
#include "sprite_path.h"

namespace quillet::sim {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool contains(double px, double py) const {
    return px >= x && py >= y && px < x + w && py < y + h;
  }
};

// A transition: a scene name, "@name" for the next entry of a sequence, or
// "?name" for the branch of that name (which picks by a counter).
using Target = std::string;

// Counter name -> amount added (negative to take away).
using CounterChanges = std::map<std::string, int>;

// Holds while a counter lies in [min, max]; a missing bound is open and a
// counter never set reads 0.
struct Condition {
  std::string counter;
  std::optional<int> min, max;
  bool holds(const std::map<std::string, int>& counters) const {
    auto found = counters.find(counter);
    const int value = found == counters.end() ? 0 : found->second;
    return (!min || value >= *min) && (!max || value <= *max);
  }
};

// A target chosen by a counter: the first case whose range holds, else `otherwise`.
struct Branch {
  struct Case {
    Condition range;
    Target target;
  };
  std::string counter;
  std::vector<Case> cases;
  Target otherwise;
};

// A seeded wobble of a sprite from capture to capture: moved by up to `move`
// pixels and lit up to `brightness` levels brighter or darker, unevenly, so
// that a match is never a pixel-perfect 1.0. Pictures repeat after `frames`.
struct Jitter {
  uint32_t seed = 1;
  int move = 0;
  int brightness = 0;
  int frames = 8;
};

struct Sprite {
  std::string templ;  // path under assets/templates, e.g. "jjc/jjc_ready.png"
  int x = 0, y = 0;
  std::optional<Target> on_tap;   // a tap inside the sprite moves here
  double opacity = 1.0;           // below 1 the background shows through
  int noise = 0;                  // seeded grain of this amplitude over the sprite
  std::optional<Condition> when;  // shown (and tappable) only while it holds
  CounterChanges add;             // applied by a tap inside the sprite
  std::optional<Jitter> jitter;   // per-capture wobble; none: the same pixels every time
  SpritePath path;                // per-capture places (offsets from x, y); empty: stays
};

struct Fill {
  enum class Kind { kRect, kCircle } kind = Kind::kRect;
  Rect rect;                      // for a circle: the bounding box
  cv::Scalar colour;              // BGR
  std::optional<Condition> when;  // drawn only while it holds
};

struct TapRegion {
  Rect rect;
  Target target;                  // empty: the scene stays
  CounterChanges add;             // applied by the tap
  std::optional<Condition> when;  // the region answers only while it holds
};

// A swipe that moves the scene: it begins inside `from`, travels mostly in
// `direction` ("left", "right", "up", "down") and covers at least
// `distance` pixels along it.
struct SwipeRegion {
  Rect from;
  std::string direction;
  int distance = 0;
  Target target;                  // empty: the scene stays
  CounterChanges add;             // applied by the swipe
  std::optional<Condition> when;  // the region answers only while it holds
};

// What one `input text` leads to when it types exactly `text`; any other
// text leaves the scene as it is.
struct TextTarget {
  std::string text;
  Target target;  // empty: the scene stays
  CounterChanges add;
};

struct Timer {
  double after = 0;  // seconds after entering the scene
  Target target;
  CounterChanges add;  // applied when it fires
  // Taken instead when no input arrived while the scene showed: an outcome
  // that depends on the player having acted.
  std::optional<Target> without_input;
};

// Leaves a scene once it has been captured that many times: a screen that
// shows for exactly one look, whatever the time between looks.
struct CaptureExit {
  int captures = 1;
  Target target;
};

struct Scene {
  std::string name;
  uint32_t background_seed = 1;
  cv::Scalar tone{90, 90, 90};  // BGR mean of the background texture
  std::vector<Sprite> sprites;
  std::vector<Fill> fills;
  std::vector<TapRegion> taps;
  std::vector<SwipeRegion> swipes;
  std::vector<TextTarget> texts;
  std::map<std::string, Target> keys;  // key code or name -> target
  std::optional<Timer> timer;
  std::map<std::string, int> on_enter;  // counter increments when entered
  std::optional<CaptureExit> after_captures;
  std::vector<ScrollList> lists;  // avatar lists on flat ground, scrolled by a counter
  // The app whose activity is in front while this scene shows, when it is
  // not the game (a store page or a browser the game opened).
  std::optional<std::string> app;
};

// Outcomes handed out in turn; the last repeats unless `cycle` starts over.
struct Sequence {
  std::vector<std::string> scenes;
  bool cycle = false;
};

struct DeviceEntry {
  std::string serial;
  std::string state = "device";  // "device", "offline", "unauthorized"...
};

struct SlowCommand {
  std::string prefix;  // device command line prefix, e.g. "screencap"
  double seconds = 0;  // a delay past the caller's bound is a hang
  int times = -1;      // -1: always
  // The command still takes effect when its time is up, after a caller that
  // gave up on it has moved on (the in-process runner; the daemon always does).
  bool late = false;
};

// Failures the device can show; a scenario sets them, tests change them.
struct Faults {
  int failing_captures = 0;          // next N screencaps fail (-1: all)
  int corrupt_captures = 0;          // next N screencaps give a damaged PNG
  bool translate_line_ends = false;  // the shell transport turns LF into CR LF
  std::vector<SlowCommand> slow;
  struct Window {
    double from = 0, until = 0;  // seconds since the scenario started
  };
  std::vector<Window> offline;
  std::vector<Window> capture_failures;  // every screencap inside these fails
  // The game's process dies at these times (seconds since start); the launcher shows.
  std::vector<double> crashes;
  // The game's screen stops and ignores input inside these, until a force-stop.
  std::vector<Window> freezes;
  // The link drops at these times: the device leaves `adb devices` (the
  // daemon closes its transports) until `adb connect` or `adb reconnect`.
  std::vector<double> drops;
  // Raw captures (screencap without -p) after the first `after` come out
  // broken: "short" (cut short), "format" (a pixel format other than RGBA).
  struct RawFault {
    int after = -1;  // -1: none
    std::string kind = "short";
  } raw_fault;
};

// The game as an app on the device: its package and launch activity, the
// launcher scene shown while it is not running, and the splash a launch
// opens with before its main scene.
struct GameLifecycle {
  std::string package;
  std::string activity = ".MainActivity";  // the class part of the component
  std::string launcher = "game_launcher";
  std::string splash = "game_splash";
  double splash_seconds = 8;
  std::string main;  // where the splash leads; empty: the scenario's start
  bool running = true;
  // "package/activity", as `am start -n` names it and dumpsys prints it.
  std::string component() const { return package + "/" + activity; }
};

struct InputNode {
  std::string name;
  std::string node;  // "event2"
  bool touch = false;
};

struct Scenario {
  std::string name;
  std::vector<DeviceEntry> devices;
  std::string start;
  std::map<std::string, Scene> scenes;
  std::map<std::string, Sequence> sequences;
  std::map<std::string, Branch> branches;
  std::map<std::string, int> counters;
  std::map<std::string, std::string> properties;
  std::vector<std::string> packages;
  std::string ime;
  std::vector<InputNode> input_nodes;
  std::map<std::string, std::string> files;  // device path -> content
  Faults faults;
  int width = 1280, height = 720;
  // The local wall-clock time the virtual clock starts at; none: its default.
  std::optional<std::chrono::system_clock::time_point> start_time;
  std::vector<Popup> popups;  // scenes that show at their time whatever the scene
  // Seconds each way of capturing takes on top of the rest ("shell screencap
  // -p", "exec-out screencap -p", "exec-out screencap"): a slower device.
  std::map<std::string, double> capture_delay;
  int raw_header = 12;  // bytes of a raw capture's header: 12, or 16 with the colour space
  std::optional<GameLifecycle> game;  // none: the game simply always shows
};

// Adds the built-in launcher and splash scenes a lifecycle names when the
// scenario has none of its own, and checks the names it uses.
void complete_game_lifecycle(Scenario& scenario);

// Reads a scenario from JSON text; throws std::runtime_error naming what is wrong.
Scenario parse_scenario(const std::string& json_text);
Scenario load_scenario_file(const std::string& path);

}  // namespace quillet::sim
