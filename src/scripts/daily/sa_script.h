#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "image_recognition/image_recognizer.h"
#include "platform/runtime.h"
#include "scripts/common/script_steps.h"
#include "scripts/coordinate_script_executor.h"

namespace quillet {

// The daily survival adventure: from the main screen through the daily
// group into the adventure, the chosen country, then every event it shows
// until its home page comes back after the card; then back to the main
// screen.
class SaScript {
 public:
  SaScript(std::string device_id, std::string adb_path = "adb",
           std::optional<std::string> country = {}, Runtime runtime = Runtime::system());

  virtual ~SaScript() = default;

  virtual void start();
  virtual void stop() { executor_.stop(); }

  // Country name -> its tile on the map of countries.
  static const std::map<std::string, std::string>& countries();
  // Every event template, in the order they are tried on a frame.
  static const std::vector<std::string>& event_priority();
  // The priority list less the templates missing from the template folder.
  const std::vector<std::string>& active_events() const { return events_; }

  // Polls once a second until the template is seen and taps it (true);
  // false when stopped or after `kDailyButtonWait` seconds (with a line).
  bool _wait_and_click(const std::string& template_name);
  bool _wait_for(const std::string& template_name);
  bool _try_detect_and_click(const std::string& template_name);

  std::optional<std::string> country;
  // The run flag the daily pipeline watches: its executor's.
  bool running() const { return executor_.running.load(); }

 private:
  std::optional<MatchResult> wait_seen(const std::string& template_name);
  StepContext steps() const;
  // Finds and taps the template within `wait` seconds (0: one look).
  bool find_and_tap_within(const std::string& template_name, double wait);
  bool select_country();
  bool adventure_loop();
  void handle_event(const std::string& event, const MatchResult& found);
  void back_out();
  // A fixed pause of the run, cut short by a stop.
  void pause(double seconds) { pause_while_running(*runtime_.clock, executor_.running, seconds); }

  CoordinateScriptExecutor executor_;
  Runtime runtime_;
  ImageRecognizer sa_;
  ImageRecognizer common_;
  ImageRecognizer menu_;
  std::vector<std::string> events_;
};

// What a survival adventure searches, its executor's navigator included.
TemplateUses sa_templates();

}  // namespace quillet
