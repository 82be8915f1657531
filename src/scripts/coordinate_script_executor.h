#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "adb/screenshot.h"
#include "mouse/mouse_simulator.h"
#include "platform/runtime.h"
#include "scripts/common/menu_navigator.h"
#include "scripts/common/run_control.h"
#include "scripts/common/template_use.h"

namespace quillet {

// Loads one coordinate-script file and replays its scripts by name, step by
// step, on one device, with its own stop flag.
class CoordinateScriptExecutor {
 public:
  using Json = nlohmann::ordered_json;

  explicit CoordinateScriptExecutor(std::string device_id, std::string adb_path = "adb",
                                    std::optional<std::string> window_title = {},
                                    const std::string& script_dir = "assets/scripts",
                                    std::string script_file = "coordinate_scripts.json",
                                    Runtime runtime = Runtime::system());

  void load_scripts();
  void reload_scripts();
  std::vector<std::string> get_script_names() const { return names_; }
  std::optional<Json> get_script_info(const std::string& script_name) const;
  bool execute_script(const std::string& script_name);

  void start() { begin_run(running, stop_asked); }
  void stop() { ask_stop(running, stop_asked); }
  // The end of a run that came of its own accord: no stop, so what the run
  // does on its way out (its screenshot included) still works, and a later
  // start() runs again.
  void finish() { running = false; }

  bool _wait_for_element(const std::string& png_path, bool click = false, double timeout = 10.0,
                         double threshold = 0.8, double interval = 1.0);
  bool _execute_click(const Json& step);
  bool _execute_wait(const Json& step);
  bool _execute_swipe(const Json& step);
  bool _execute_text(const Json& step);

  std::string device_id;
  std::string adb_path;
  std::shared_ptr<MouseSimulator> mouse;
  std::shared_ptr<Screenshot> screenshot;
  std::shared_ptr<MenuNavigator> menu_navigator;
  std::string script_dir;
  std::string script_file;
  std::atomic<bool> running{false};
  // A stop asked before start() ran: kept for the whole run (run_control.h).
  std::atomic<bool> stop_asked{false};
  const Runtime& runtime() const { return runtime_; }

 private:
  void run_step(const Json& step, bool quiet);
  void click_step(const Json& step, bool quiet);
  void wait_step(const Json& step, bool quiet);
  void swipe_step(const Json& step, bool quiet);
  void text_step(const Json& step, bool quiet);
  bool single_step(void (CoordinateScriptExecutor::*step_fn)(const Json&, bool), const Json& step);

  Runtime runtime_;
  std::vector<std::string> names_;
  std::map<std::string, Json> scripts_;
};

// Enters the scripts of a script file's text into `names` (file order) and
// `scripts` (by name; a later duplicate replaces the content and keeps the
// first position). Throws at the first entry that cannot be entered, with
// the entries before it kept; text nested too deeply fails to parse.
void read_script_table(const std::string& text, std::vector<std::string>& names,
                       std::map<std::string, CoordinateScriptExecutor::Json>& scripts);

// True when a script name asks for quiet replay ("求饶", or "beg" in any case).
bool is_quiet_script_name(const std::string& name);

// What the executor's own steps search in the shipped templates: its menu
// navigator's (a "wait_for_element" step names its picture itself).
TemplateUses coordinate_executor_templates();

}  // namespace quillet
