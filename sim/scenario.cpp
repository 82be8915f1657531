#include "scenario.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "gestures.h"
#include "json_numbers.h"
#include "scene_inheritance.h"
#include "utils/bounded_json.h"
#include "utils/local_time.h"

namespace quillet::sim {

namespace {

using nlohmann::json;

// A member that may be missing, as an empty array or object.
const json& member(const json& value, const char* key, bool object = false) {
  static const json empty_array = json::array();
  static const json empty_object = json::object();
  auto found = value.find(key);
  if (found != value.end())
    return *found;
  return object ? empty_object : empty_array;
}

Rect read_rect(const json& value) {
  if (!value.is_array() || value.size() != 4)
    throw std::runtime_error("rect must be [x, y, w, h]");
  return {whole<int>(value[0]), whole<int>(value[1]), whole<int>(value[2]), whole<int>(value[3])};
}

// Colours are written as [r, g, b] in the files; OpenCV wants BGR.
cv::Scalar read_colour(const json& value) {
  if (!value.is_array() || value.size() != 3)
    throw std::runtime_error("colour must be [r, g, b]");
  return {value[2].get<double>(), value[1].get<double>(), value[0].get<double>()};
}

std::optional<int> read_bound(const json& value, const char* key) {
  if (!value.contains(key))
    return std::nullopt;
  return whole<int>(value[key]);
}

Condition read_condition(const json& value, const std::string& counter) {
  return {counter, read_bound(value, "min"), read_bound(value, "max")};
}

std::optional<Condition> read_when(const json& value) {
  if (!value.contains("when"))
    return std::nullopt;
  const json& when = value["when"];
  return read_condition(when, when.at("counter").get<std::string>());
}

CounterChanges read_changes(const json& value) {
  CounterChanges changes;
  for (const auto& [counter, amount] : member(value, "add", true).items())
    changes[counter] = whole<int>(amount);
  return changes;
}

Jitter read_jitter(const json& value) {
  Jitter jitter;
  jitter.seed = whole_or<unsigned>(value, "seed", 1u);
  jitter.move = whole_or<int>(value, "move", 0);
  jitter.brightness = whole_or<int>(value, "brightness", 0);
  jitter.frames = whole_or<int>(value, "frames", 8);
  if (jitter.move < 0 || jitter.brightness < 0 || jitter.frames < 1)
    throw std::runtime_error("jitter needs move >= 0, brightness >= 0 and frames >= 1");
  return jitter;
}

Scene read_scene(const std::string& name, const json& value) {
  Scene scene;
  scene.name = name;
  if (value.contains("background")) {
    const json& bg = value["background"];
    scene.background_seed = whole_or<unsigned>(bg, "seed", 1u);
    if (bg.contains("tone"))
      scene.tone = read_colour(bg["tone"]);
  }
  for (const json& s : member(value, "sprites")) {
    Sprite sprite;
    sprite.templ = s.at("template").get<std::string>();
    sprite.x = whole<int>(s.at("x"));
    sprite.y = whole<int>(s.at("y"));
    if (s.contains("tap"))
      sprite.on_tap = s["tap"].get<std::string>();
    sprite.opacity = s.value("opacity", 1.0);
    sprite.noise = whole_or<int>(s, "noise", 0);
    sprite.when = read_when(s);
    sprite.add = read_changes(s);
    if (s.contains("jitter"))
      sprite.jitter = read_jitter(s["jitter"]);
    sprite.path = read_sprite_path(s);
    scene.sprites.push_back(sprite);
  }
  for (const json& f : member(value, "fills")) {
    Fill fill;
    fill.kind =
        f.value("shape", std::string("rect")) == "circle" ? Fill::Kind::kCircle : Fill::Kind::kRect;
    fill.rect = read_rect(f.at("rect"));
    fill.colour = read_colour(f.at("colour"));
    fill.when = read_when(f);
    scene.fills.push_back(fill);
  }
  for (const json& t : member(value, "taps")) {
    scene.taps.push_back(
        {read_rect(t.at("rect")), t.value("goto", std::string()), read_changes(t), read_when(t)});
  }
  for (const json& w : member(value, "swipes")) {
    scene.swipes.push_back({read_rect(w.at("from")), w.at("direction").get<std::string>(),
                            whole_or<int>(w, "distance", 0), w.value("goto", std::string()),
                            read_changes(w), read_when(w)});
  }
  for (const json& t : member(value, "texts")) {
    scene.texts.push_back(
        {t.at("text").get<std::string>(), t.value("goto", std::string()), read_changes(t)});
  }
  for (const auto& [key, target] : member(value, "keys", true).items()) {
    scene.keys[key] = target.get<std::string>();
  }
  if (value.contains("timer")) {
    const json& timer = value["timer"];
    scene.timer = Timer{timer.at("after").get<double>(), timer.at("goto").get<std::string>(),
                        read_changes(timer), std::nullopt};
    if (timer.contains("without_input"))
      scene.timer->without_input = timer["without_input"].get<std::string>();
  }
  if (value.contains("after_captures")) {
    const json& exit = value["after_captures"];
    scene.after_captures =
        CaptureExit{whole<int>(exit.at("captures")), exit.at("goto").get<std::string>()};
    if (scene.after_captures->captures < 1)
      throw std::runtime_error("after_captures needs at least one capture");
  }
  for (const auto& [counter, amount] : member(value, "on_enter", true).items()) {
    scene.on_enter[counter] = whole<int>(amount);
  }
  for (const json& l : member(value, "lists"))
    scene.lists.push_back(read_scroll_list(l));
  if (value.contains("app"))
    scene.app = value["app"].get<std::string>();
  return scene;
}

Faults read_faults(const json& value) {
  Faults faults;
  faults.failing_captures = whole_or<int>(value, "failing_captures", 0);
  faults.corrupt_captures = whole_or<int>(value, "corrupt_captures", 0);
  faults.translate_line_ends = value.value("translate_line_ends", false);
  for (const json& s : member(value, "slow")) {
    faults.slow.push_back({s.at("command").get<std::string>(), s.at("seconds").get<double>(),
                           whole_or<int>(s, "times", -1), s.value("late", false)});
  }
  for (const json& w : member(value, "offline")) {
    faults.offline.push_back({w.at("from").get<double>(), w.at("until").get<double>()});
  }
  for (const json& w : member(value, "capture_failures")) {
    faults.capture_failures.push_back({w.at("from").get<double>(), w.at("until").get<double>()});
  }
  for (const json& c : member(value, "crash"))
    faults.crashes.push_back(c.at("at").get<double>());
  std::sort(faults.crashes.begin(), faults.crashes.end());
  for (const json& w : member(value, "freeze"))
    faults.freezes.push_back({w.at("from").get<double>(), w.at("until").get<double>()});
  for (const json& d : member(value, "drop"))
    faults.drops.push_back(d.at("at").get<double>());
  std::sort(faults.drops.begin(), faults.drops.end());
  if (value.contains("raw_fault")) {
    const json& raw = value["raw_fault"];
    faults.raw_fault.after = whole_or<int>(raw, "after", 0);
    faults.raw_fault.kind = raw.value("kind", std::string("short"));
    if (faults.raw_fault.kind != "short" && faults.raw_fault.kind != "format")
      throw std::runtime_error("raw_fault kind must be \"short\" or \"format\": " + raw.dump());
  }
  return faults;
}

void check_target(const Scenario& scenario, const Target& target, const std::string& where) {
  if (target == kBackTarget)
    return;
  if (!target.empty() && target[0] == '?') {
    if (!scenario.branches.count(target.substr(1)))
      throw std::runtime_error(where + ": unknown branch " + target);
  } else if (!target.empty() && target[0] == '@') {
    if (!scenario.sequences.count(target.substr(1))) {
      throw std::runtime_error(where + ": unknown sequence " + target);
    }
  } else if (!scenario.scenes.count(target)) {
    throw std::runtime_error(where + ": unknown scene " + target);
  }
}

// Every transition must lead somewhere that exists.
void validate(const Scenario& scenario) {
  check_target(scenario, scenario.start, "start");
  for (const auto& [name, scene] : scenario.scenes) {
    for (const auto& sprite : scene.sprites) {
      if (sprite.on_tap)
        check_target(scenario, *sprite.on_tap, "scene " + name);
    }
    for (const auto& tap : scene.taps) {
      if (!tap.target.empty())
        check_target(scenario, tap.target, "scene " + name);
    }
    for (const auto& [key, target] : scene.keys)
      check_target(scenario, target, "scene " + name);
    for (const auto& swipe : scene.swipes) {
      if (!swipe.target.empty())
        check_target(scenario, swipe.target, "scene " + name);
      if (!is_swipe_direction(swipe.direction))
        throw std::runtime_error("scene " + name + ": unknown swipe direction " + swipe.direction);
    }
    for (const auto& text : scene.texts) {
      if (!text.target.empty())
        check_target(scenario, text.target, "scene " + name);
    }
    if (scene.timer) {
      check_target(scenario, scene.timer->target, "scene " + name);
      if (scene.timer->without_input)
        check_target(scenario, *scene.timer->without_input, "scene " + name);
    }
    if (scene.after_captures) {
      check_target(scenario, scene.after_captures->target, "scene " + name);
    }
  }
  for (const auto& popup : scenario.popups)
    check_target(scenario, popup.target, "popup");
  for (const auto& [name, branch] : scenario.branches) {
    for (const auto& c : branch.cases)
      check_target(scenario, c.target, "branch " + name);
    check_target(scenario, branch.otherwise, "branch " + name);
  }
  for (const auto& [name, sequence] : scenario.sequences) {
    if (sequence.scenes.empty())
      throw std::runtime_error("sequence " + name + " is empty");
    for (const auto& scene : sequence.scenes)
      check_target(scenario, scene, "sequence " + name);
  }
}

}  // namespace

Scenario parse_scenario(const std::string& json_text) {
  json root;
  try {
    root = quillet::parse_bounded_json(json_text);
  } catch (const json::exception& error) {
    throw std::runtime_error(std::string("scenario is not valid JSON: ") + error.what());
  }
  try {
    Scenario scenario;
    scenario.name = root.value("name", std::string("scenario"));
    if (root.contains("devices")) {
      for (const json& d : root["devices"]) {
        scenario.devices.push_back(
            {d.at("serial").get<std::string>(), d.value("state", std::string("device"))});
      }
    } else {
      scenario.devices.push_back({"emulator-5554", "device"});
    }
    const json scenes = resolve_scene_extends(root.at("scenes"));
    for (const auto& [name, value] : scenes.items()) {
      scenario.scenes[name] = read_scene(name, value);
    }
    // A scenario-wide jitter reaches every sprite without one of its own.
    if (root.contains("jitter")) {
      const Jitter jitter = read_jitter(root["jitter"]);
      for (auto& [name, scene] : scenario.scenes) {
        for (auto& sprite : scene.sprites) {
          if (!sprite.jitter)
            sprite.jitter = jitter;
        }
      }
    }
    scenario.start = root.value(
        "start", scenario.scenes.empty() ? std::string() : scenario.scenes.begin()->first);
    for (const auto& [name, value] : member(root, "sequences", true).items()) {
      scenario.sequences[name] = {value.at("scenes").get<std::vector<std::string>>(),
                                  value.value("cycle", false)};
    }
    for (const auto& [name, value] : member(root, "branches", true).items()) {
      Branch branch;
      branch.counter = value.at("counter").get<std::string>();
      for (const json& c : member(value, "cases"))
        branch.cases.push_back(
            {read_condition(c, branch.counter), c.at("goto").get<std::string>()});
      branch.otherwise = value.at("else").get<std::string>();
      scenario.branches[name] = branch;
    }
    for (const auto& [name, value] : member(root, "counters", true).items()) {
      scenario.counters[name] = whole<int>(value);
    }
    scenario.properties = root.value(
        "properties", std::map<std::string, std::string>{{"ro.product.model", "QuilletSim"},
                                                         {"ro.product.name", "quillet_sim"},
                                                         {"ro.build.version.release", "9"}});
    scenario.packages =
        root.value("packages", std::vector<std::string>{"com.android.settings", "com.game.ninja"});
    scenario.ime = root.value("ime", std::string("com.android.inputmethod.latin/.LatinIME"));
    if (root.contains("input_nodes")) {
      for (const json& n : root["input_nodes"]) {
        scenario.input_nodes.push_back({n.at("name").get<std::string>(),
                                        n.at("node").get<std::string>(), n.value("touch", false)});
      }
    } else {
      scenario.input_nodes = {{"gpio-keys", "event0", false}, {"sim_touchscreen", "event2", true}};
    }
    scenario.files = root.value("files", std::map<std::string, std::string>{});
    if (root.contains("faults"))
      scenario.faults = read_faults(root["faults"]);
    if (root.contains("size")) {
      scenario.width = whole<int>(root["size"].at(0));
      scenario.height = whole<int>(root["size"].at(1));
    }
    scenario.capture_delay = root.value("capture_delay", std::map<std::string, double>{});
    for (const auto& [way, seconds] : scenario.capture_delay) {
      if (way != "shell screencap -p" && way != "exec-out screencap -p" &&
          way != "exec-out screencap")
        throw std::runtime_error("capture_delay knows no way of capturing called " + way);
    }
    scenario.raw_header = whole_or<int>(root, "raw_header", 12);
    if (scenario.raw_header != 12 && scenario.raw_header != 16)
      throw std::runtime_error("raw_header must be 12 or 16");
    if (root.contains("start_time")) {
      scenario.start_time = parse_local_iso(root["start_time"].get<std::string>());
      if (!scenario.start_time)
        throw std::runtime_error("start_time must be a local ISO date-time: " +
                                 root["start_time"].dump());
    }
    for (const json& p : member(root, "popups"))
      scenario.popups.push_back({p.at("at").get<double>(), p.at("goto").get<std::string>()});
    if (root.contains("game")) {
      const json& g = root["game"];
      GameLifecycle game;
      game.package = g.at("package").get<std::string>();
      game.activity = g.value("activity", game.activity);
      game.launcher = g.value("launcher", game.launcher);
      game.splash = g.value("splash", game.splash);
      game.splash_seconds = g.value("splash_seconds", game.splash_seconds);
      game.main = g.value("main", std::string());
      game.running = g.value("running", true);
      scenario.game = game;
      complete_game_lifecycle(scenario);
    }
    validate(scenario);
    return scenario;
  } catch (const json::exception& error) {
    throw std::runtime_error(std::string("bad scenario: ") + error.what());
  }
}

void complete_game_lifecycle(Scenario& scenario) {
  if (!scenario.game)
    return;
  GameLifecycle& game = *scenario.game;
  if (game.package.empty())
    throw std::runtime_error("game needs a package");
  if (game.main.empty())
    game.main = scenario.start;
  check_target(scenario, game.main, "game main");
  if (!scenario.scenes.count(game.launcher)) {
    Scene launcher;
    launcher.name = game.launcher;
    launcher.background_seed = 4101;
    launcher.tone = {150, 110, 60};
    launcher.app = "com.android.launcher3";
    scenario.scenes[game.launcher] = launcher;
  }
  if (!scenario.scenes.count(game.splash)) {
    Scene splash;
    splash.name = game.splash;
    splash.background_seed = 4102;
    splash.tone = {30, 30, 40};
    splash.timer = Timer{game.splash_seconds, game.main, {}, std::nullopt};
    scenario.scenes[game.splash] = splash;
  }
  // A game that is not running at the start shows the launcher.
  if (!game.running)
    scenario.start = game.launcher;
}

Scenario load_scenario_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    throw std::runtime_error("cannot read scenario " + path);
  std::stringstream text;
  text << file.rdbuf();
  return parse_scenario(text.str());
}

}  // namespace quillet::sim
