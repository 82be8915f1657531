#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adb/screenshot.h"
#include "image_recognition/image_recognizer.h"
#include "mouse/mouse_simulator.h"
#include "platform/runtime.h"
#include "scripts/arena/ninja_list.h"
#include "scripts/common/run_control.h"
#include "scripts/common/template_use.h"
#include "scripts/coordinate_script_executor.h"

namespace quillet {

// The arena's constructor options. Unknown battle modes become "rank" and
// negative match limits 0 when the script is built.
struct ArenaOptions {
  bool advanced_mode = false;
  std::vector<std::string> selected_ninjas;
  bool stop_on_3_losses = false;
  int stop_on_wins = 0;
  bool enable_ultimates = false;  // accepted with the rest; the opening decides by the lists
  std::vector<std::string> selected_scripts;
  bool beg_in_battle = false;
  std::optional<std::string> beg_template;
  bool beg_only_without_first_turn = false;
  bool obito_ultimate = false;
  std::string battle_mode = "rank";
  int max_matches = 0;
};

// Plays the arena unattended: start matching, enter the battle and open it
// with the chosen actions, let auto battle finish, count the result, play
// again, until a limit is met or the script is stopped.
class ArenaScript {
 public:
  ArenaScript(std::string device_id, std::string adb_path = "adb", ArenaOptions options = {},
              Runtime runtime = Runtime::system());
  virtual ~ArenaScript() = default;
  ArenaScript(const ArenaScript&) = delete;
  ArenaScript& operator=(const ArenaScript&) = delete;

  virtual void start();
  virtual void stop();
  bool _sleep_with_check(double seconds);

  bool is_in_arena_prepare();
  bool click_start_battle();
  bool click_rank_battle();
  bool click_entertainment_battle();
  bool wait_for_match_start();
  bool enter_battle();
  void release_ninja_ultimates();
  bool click_auto_battle();
  std::string _detect_battle_state();
  bool wait_for_battle_end();
  bool click_play_again();
  void execute_coordinate_scripts();
  void load_ninja_info();
  std::string get_ninja_name(const std::string& ninja_id) const;

  bool _monitor_obito_ultimate();
  bool _check_first_turn();
  void handle_recognition_failure();

  const std::string device_id;
  const std::string adb_path;
  const ArenaOptions options;
  std::shared_ptr<Screenshot> screenshot;
  std::shared_ptr<MouseSimulator> mouse;
  ImageRecognizer recognizer;
  CoordinateScriptExecutor coordinate_executor;
  std::atomic<bool> running{false};
  // A stop asked before start() ran: kept for the whole run (run_control.h).
  std::atomic<bool> stop_asked{false};
  int win_count = 0;
  int loss_count = 0;
  int match_count = 0;
  std::map<std::string, std::optional<cv::Point>> last_click_coords;
  std::map<std::string, NinjaEntry> ninja_info;

 protected:
  // A tap is never sent once `running` has been cleared.
  bool tap(int x, int y) { return running && mouse->click(x, y); }
  std::optional<cv::Mat> capture_frame();
  std::optional<MatchResult> find(const cv::Mat& frame, const std::string& name);
  // A fixed pause, cut short by a stop (looked at every 0.1 s), so that a
  // stop never waits out the pauses between the steps.
  void pause(double seconds);
  double now() { return runtime_.clock->monotonic(); }
  const Runtime& runtime() const { return runtime_; }

 private:
  void run_pass(bool& first_pass, int& failures);
  void count_failure(int& failures);
  void cancel_matchmaking();
  // Up to five tries of a step with the loop's failure bookkeeping.
  bool retry_with_recovery(bool (ArenaScript::*step)(), int& failures,
                           const std::string& failed_line, const std::string& escalation_line);
  bool remembered_fallback(const std::string& key, const std::string& three_tries_line);
  bool press_button(const std::string& templ, const std::string& key, const std::string& seen_line,
                    const std::string& missed_line, const std::string& three_tries_line);
  bool battle_over(const std::string& state) const;
  void count_victory();

  Runtime runtime_;
};

ArenaOptions normalise_arena_options(ArenaOptions options);

// Whether the recovery tries a template of the arena's folder: every "jjc_" PNG.
bool arena_recovery_template(const std::string& file_name);

// What the battle entry searches (enter_battle and what it calls: the
// first-turn strip, the ninjas' skill icons, the battle state, the
// second-round monitor, the coordinate scripts' navigator); the lobby
// trials play their battles through it.
TemplateUses arena_battle_templates();
// What the whole arena loop searches: the battle entry's, its own screens,
// and the recovery's every "jjc_" template of the folder.
TemplateUses arena_templates();

}  // namespace quillet
