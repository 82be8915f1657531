#pragma once

#include <optional>
#include <string>
#include <vector>

#include "image_recognition/image_recognizer.h"
#include "platform/runtime.h"
#include "scripts/common/script_steps.h"
#include "scripts/coordinate_script_executor.h"

namespace quillet {

// One cargo grade read off a frame.
struct CargoGrade {
  std::string grade;  // "level_S": the badge file's stem, less "_good"
  cv::Point position;
  double confidence = 0;
};

// The organization's daily escort: the navigation script to the cargo
// screen, refreshes until the cargo is S or SS, the road's events until the
// receiving point, and the reward; once or twice in a row. The secondary
// password, when the game asks for it, is typed and never printed.
class YabiaoScript {
 public:
  static constexpr const char* kNavigationScript = "押镖导航";

  YabiaoScript(std::string device_id, std::string adb_path = "adb",
               std::optional<std::string> window_title = {},
               std::optional<std::string> tow_password = {}, bool double_run = false,
               Runtime runtime = Runtime::system());

  virtual ~YabiaoScript() = default;

  virtual void start();
  virtual void stop() { executor_.stop(); }

  // The best grade on one frame (first cargo, or the second with
  // `good_suffix`); ties keep the badge first in name order.
  std::optional<CargoGrade> detect_good_levels(bool good_suffix);
  // The reached grade, "no_good" when no grade shows, nothing when stopped.
  std::optional<std::string> refresh_until_target();
  std::optional<std::string> _refresh_second_until_target();
  bool click_go();
  bool click_ensure_hint();
  bool wait_and_click(const std::string& template_name);
  bool handle_question_loop();
  void _check_and_confirm_tow_password();
  void confirm_tow_password();
  bool _run_once();
  void _exit_yabiao_and_return_main();

  bool double_run;
  // The run flag the daily pipeline watches: its executor's.
  bool running() const { return executor_.running.load(); }

 private:
  std::optional<MatchResult> poll_until_seen(const ImageRecognizer& recognizer,
                                             const std::string& template_name);
  void tap(const MatchResult& found);
  StepContext steps() const;
  // Finds and taps the template within `kDailyButtonWait` seconds, with the
  // caller's line for the tap.
  bool find_and_tap_within(const std::string& template_name,
                           std::function<std::string(const MatchResult&)> seen);
  bool set_off(const std::string& grade);
  bool answer_question(const cv::Mat& frame);
  bool handle_question_refresh();
  std::vector<std::string> grade_files(bool good_suffix) const;

  CoordinateScriptExecutor executor_;
  Runtime runtime_;
  std::optional<std::string> tow_password_;
  ImageRecognizer escort_;
  ImageRecognizer grades_;
  ImageRecognizer question_;
  ImageRecognizer common_;
};

// How many distinct things the raw match positions show: positions closer
// than half the template's size to a stronger one are that one. Each
// cluster is given by its strongest position, best first.
std::vector<MatchResult> distinct_matches(const std::vector<MatchResult>& positions,
                                          cv::Size template_size);

// What the escort searches: its buttons, every cargo grade of the grade
// folder, the road events, the password dialog and its executor's navigator.
TemplateUses yabiao_templates();

}  // namespace quillet
