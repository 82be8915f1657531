#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/runtime.h"
#include "scripts/arena/arena_script.h"
#include "scripts/common/run_control.h"
#include "scripts/common/script_options.h"
#include "scripts/daily/daily_screen.h"
#include "scripts/daily/daily_stage.h"

namespace quillet {

// The constructor options of a daily pipeline.
struct DailyCombinationOptions {
  std::string device_id;
  std::string adb_path = "adb";
  std::optional<std::string> country;  // the survival adventure's
  bool force_sweep = false;            // passed to the fragment sweep
  bool include_arena = false;
  bool include_yabiao = false;  // two escorts first
  bool skip_ninja_fragments = false;
  // Asked just before the arena stage; none: the stage runs unchecked.
  std::function<bool()> arena_validator;
  ArenaOptions arena_settings;                   // the arena stage's, advanced mode
  std::optional<std::string> tow_password;       // the escort's; never printed
  std::optional<std::string> sweep_record_path;  // none: the installation's record
  // Wraps each stage the real stage factories build (the watchdog); none: as built.
  StageWrapper stage_wrapper;
};

// Builds one stage afresh for a run.
using DailyStageFactory =
    std::function<std::shared_ptr<DailyStage>(const DailyCombinationOptions&, const Runtime&)>;

struct DailyStageFactories {
  DailyStageFactory escort, alliance, survival, fragments, arena;
};

using DailyScreenFactory =
    std::function<std::unique_ptr<DailyScreen>(const DailyCombinationOptions&, const Runtime&)>;

// Chains the daily chores into one run on the calling thread: optionally two
// escorts, the alliance trial, the survival adventure, optionally the
// fragment sweep and the arena, each stage a fresh script run in-line, with
// a main-screen check between them. A stage's own outcome never ends the
// pipeline; only its stop does.
class DailyCombinationScript {
 public:
  DailyCombinationScript(DailyCombinationOptions options, Runtime runtime,
                         DailyStageFactories factories, DailyScreenFactory make_screen);
  virtual ~DailyCombinationScript() = default;
  DailyCombinationScript(const DailyCombinationScript&) = delete;
  DailyCombinationScript& operator=(const DailyCombinationScript&) = delete;

  virtual void start();
  // Safe from any thread at any time: clears the flag and stops every stage
  // that exists, each held for the call so none is freed under it.
  virtual void stop();

  // "执行顺序: ..." for the options' flags.
  static std::string order_line(const DailyCombinationOptions& options);

  const DailyCombinationOptions options;
  std::atomic<bool> running{false};
  // A stop asked before start() ran: kept for the whole run (run_control.h).
  std::atomic<bool> stop_asked{false};

 private:
  enum Slot { kEscort, kAlliance, kSurvival, kFragments, kArena, kSlotCount };
  struct StageText {
    const char* name;  // as the confirmation lines name it
    const char* start_line;
    const char* end_line;
  };
  static const StageText& text_of(Slot slot);

  void run_steps();
  // Runs one stage to its end; false when the pipeline was stopped.
  bool run_stage(Slot slot);
  // The two-second pause and main-screen check after a stage.
  void confirm_back_on_main_screen(Slot slot);
  bool wait_for_main_screen();
  bool arena_step();
  DailyScreen& screen();
  void release();

  Runtime runtime_;
  DailyStageFactories factories_;
  DailyScreenFactory make_screen_;
  std::unique_ptr<DailyScreen> screen_;  // the worker's alone
  std::mutex stages_mutex_;              // guards stages_ for stop()
  std::array<std::shared_ptr<DailyStage>, kSlotCount> stages_;
};

}  // namespace quillet
