#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "cli/cli_context.h"
#include "cli/daily_kinds.h"
#include "cli/daily_run_kinds.h"
#include "cli/script_options.h"
#include "platform/clock.h"
#include "platform/interrupt_watcher.h"
#include "platform/print_sink.h"
#include "scripts/arena/arena_script.h"
#include "scripts/common/script_host.h"
#include "scripts/trials/attack_defense_training_script.h"
#include "scripts/trials/bond_duel_script.h"
#include "scripts/trials/champion_trial_script.h"
#include "scripts/trials/peak_trial_script.h"
#include "scripts/trials/seal_trial_script.h"
#include "scripts/trials/twin_trial_script.h"

namespace quillet::cli {

namespace {

// Calls `stop` once `seconds` have passed on the runtime's clock, unless it
// is dropped first. On a virtual clock the stop is scheduled in its time;
// on the real one a helper thread waits.
class StopAfter {
 public:
  StopAfter(Clock& clock, std::optional<double> seconds, std::function<void()> stop) {
    if (!seconds)
      return;
    if (auto* virtual_clock = dynamic_cast<VirtualClock*>(&clock)) {
      virtual_clock->call_after(*seconds, std::move(stop));
      return;
    }
    waiter_ = std::thread([this, seconds, stop = std::move(stop)] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!done_cv_.wait_for(lock, wait_duration(*seconds), [this] { return done_; }))
        stop();
    });
  }
  ~StopAfter() {
    if (!waiter_.joinable())
      return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    waiter_.join();
  }
  StopAfter(const StopAfter&) = delete;
  StopAfter& operator=(const StopAfter&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread waiter_;
};

// Runs a script's start() on a worker thread while Ctrl-C stops it; gives
// the exit status: 0 when the run ended by itself or was stopped after its
// time, 1 when an error ended it, 130 after an interrupt.
template <typename Script>
int run_to_end(std::shared_ptr<Script> script, Clock& clock, std::optional<double> stop_after) {
  InterruptWatcher watcher([script] {
    print("收到中断，正在停止脚本...");
    script->stop();
  });
  std::optional<std::string> error;
  {
    StopAfter timer(clock, stop_after, [script] { script->stop(); });
    std::thread worker([&] { error = run_script_body([&] { script->start(); }); });
    worker.join();
  }
  if (error)
    return 1;
  return watcher.interrupted() ? 130 : 0;
}

// Builds the script of one kind from the device, path, arena options and the
// kind's own key (role, strategy), if it has one.
using Factory = std::function<std::shared_ptr<ArenaScript>(const CliContext&, const ArenaOptions&,
                                                           const std::optional<std::string>& own)>;

struct Kind {
  std::optional<std::string> own_key;
  Factory make;
};

const std::map<std::string, Kind>& kinds() {
  static const std::map<std::string, Kind> table = {
      {"arena",
       {std::nullopt,
        [](const CliContext& c, const ArenaOptions& o, const std::optional<std::string>&) {
          return std::make_shared<ArenaScript>(c.device_id.value_or(""), c.adb_path, o, c.runtime);
        }}},
      {"peak_trial",
       {std::nullopt,
        [](const CliContext& c, const ArenaOptions& o, const std::optional<std::string>&) {
          return std::make_shared<PeakTrialScript>(c.device_id.value_or(""), c.adb_path, o,
                                                   c.runtime);
        }}},
      {"twin_trial",
       {"role",
        [](const CliContext& c, const ArenaOptions& o, const std::optional<std::string>& role) {
          return std::make_shared<TwinTrialScript>(c.device_id.value_or(""), c.adb_path, o,
                                                   role.value_or("captain"), c.runtime);
        }}},
      {"attack_defense",
       {"strategy",
        [](const CliContext& c, const ArenaOptions& o, const std::optional<std::string>& s) {
          return std::make_shared<AttackDefenseTrainingScript>(c.device_id.value_or(""), c.adb_path,
                                                               o, s.value_or("daily"), c.runtime);
        }}},
      {"bond_duel",
       {std::nullopt,
        [](const CliContext& c, const ArenaOptions& o, const std::optional<std::string>&) {
          return std::make_shared<BondDuelScript>(c.device_id.value_or(""), c.adb_path, o,
                                                  c.runtime);
        }}},
      // max_matches is the champion's own target; the arena's limit is dropped.
      {"champion_trial",
       {std::nullopt,
        [](const CliContext& c, const ArenaOptions& o, const std::optional<std::string>&) {
          return std::make_shared<ChampionTrialScript>(c.device_id.value_or(""), c.adb_path,
                                                       o.max_matches, o, c.runtime);
        }}},
  };
  return table;
}

// The seal trial takes no arena options, only full_daily.
int run_seal_trial(CliContext& context, std::map<std::string, std::string>& settings,
                   std::optional<double> stop_after) {
  std::string error;
  auto full_daily = take_flag(settings, "full_daily", false, error);
  if (!full_daily)
    return usage_error(error);
  if (!settings.empty())
    return usage_error("未知参数: " + settings.begin()->first);
  auto script = std::make_shared<SealTrialScript>(context.device_id.value_or(""), context.adb_path,
                                                  *full_daily, context.runtime);
  return run_to_end(script, *context.runtime.clock, stop_after);
}

int run(CliContext& context, const std::vector<std::string>& args) {
  if (args.empty())
    return usage_error(
        "用法: run KIND [key=value ...]  (KIND: arena, peak_trial, twin_trial, attack_defense, "
        "bond_duel, champion_trial, seal_trial, alliance, sa, yabiao, ninja_fragments, "
        "daily_combination, hot_spring, ninja_talisman, dreamland)");
  auto kind = kinds().find(args[0]);
  auto daily = daily_run_kinds().find(args[0]);
  if (kind == kinds().end() && args[0] != "seal_trial" && !is_daily_chore(args[0]) &&
      daily == daily_run_kinds().end())
    return usage_error("未知脚本类型: " + args[0]);
  std::string error;
  auto settings = parse_key_values({args.begin() + 1, args.end()}, error);
  if (!settings)
    return usage_error(error);
  auto stop_after = take_stop_after(*settings, error);
  if (!error.empty())
    return usage_error(error);
  if (args[0] == "seal_trial")
    return run_seal_trial(context, *settings, stop_after);
  if (auto chore = make_daily_chore(args[0], *settings, context, error)) {
    if (!*chore)
      return usage_error(error);
    return run_to_end(*chore, *context.runtime.clock, stop_after);
  }
  if (daily != daily_run_kinds().end()) {
    std::shared_ptr<RunnableScript> script;
    try {
      script = daily->second(context, *settings, error);
    } catch (const std::exception& failure) {
      print(failure.what());
      return 2;
    }
    if (!script)
      return usage_error(error);
    return run_to_end(script, *context.runtime.clock, stop_after);
  }
  std::optional<std::string> own;
  if (kind->second.own_key) {
    auto found = settings->find(*kind->second.own_key);
    if (found != settings->end()) {
      own = found->second;
      settings->erase(found);
    }
  }
  auto options = arena_options_from(*settings, error);
  if (!options)
    return usage_error(error);
  std::shared_ptr<ArenaScript> script;
  try {
    // Construction fails on a bad role or strategy, or a missing template.
    script = kind->second.make(context, *options, own);
  } catch (const std::exception& failure) {
    print(failure.what());
    return 2;
  }
  return run_to_end(script, *context.runtime.clock, stop_after);
}

}  // namespace

void add_run_command(std::map<std::string, CliCommand>& table) {
  table["run"] = run;
}

}  // namespace quillet::cli
