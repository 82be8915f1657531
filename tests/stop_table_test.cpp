// Every script kind on its own scenario in virtual time, stopped before its
// start() and then at each moment of its run where it does something new: in
// each wait and at each kind of input, on every screen it reaches from each
// screen before it (see stop_points). After the stop the
// device hears nothing but the back-outs the script makes after a stop by
// design and is never captured, start() comes back within a second of the
// end of the device command running at the stop, the run's closing line is
// its last, and no failure line and no line claiming an action follows the
// stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "scripts/arena/arena_script.h"
#include "scripts/daily/alliance_script.h"
#include "scripts/daily/daily_stages.h"
#include "scripts/daily/ninja_fragments_script.h"
#include "scripts/daily/sa_script.h"
#include "scripts/daily/yabiao_script.h"
#include "scripts/dreamland/dreamland_script.h"
#include "scripts/hot_spring/hot_spring_script.h"
#include "scripts/talisman/ninja_talisman_script.h"
#include "scripts/trials/attack_defense_training_script.h"
#include "scripts/trials/bond_duel_script.h"
#include "scripts/trials/champion_trial_script.h"
#include "scripts/trials/peak_trial_script.h"
#include "scripts/trials/seal_trial_script.h"
#include "scripts/trials/twin_trial_script.h"
#include "support/print_capture.h"
#include "support/sim_fixture.h"
#include "support/temp_dir.h"
#include "support/trial_fixture.h"

namespace quillet {
namespace {

using Lines = std::vector<std::string>;

struct Handle {
  std::function<void()> start, stop;
};

template <typename Script>
Handle handle(std::shared_ptr<Script> script) {
  return {[script] { script->start(); }, [script] { script->stop(); }};
}

// An input the script may still send after a stop, with the rule of the script that lets it.
struct BackOut {
  const char* rule;
  std::function<bool(const sim::InputEvent&)> fits;
  int most;  // times it may come
  // A way back to the main screen looks where it taps and pauses between
  // its taps: the captures and the seconds of pauses it may take, once, when
  // it ran.
  int looks = 0;
  double pauses = 0;
};

bool tap_at(const sim::InputEvent& e, const std::string& at) {
  return e.kind == "tap" && e.args.size() >= 2 && e.args[0] + "," + e.args[1] == at;
}

// The close icon of the common templates where the scenarios show it, or the
// corner the scripts tap when it is not seen.
bool close_tap(const sim::InputEvent& e) {
  return tap_at(e, "1206,46") || tap_at(e, "1240,35");
}

const BackOut kAllianceBackOut = {
    "Stop while waiting for \"fight_btn2.png\" or for battle start: the script still backs out "
    "to the main screen once, then ends.",
    close_tap, 1, 1, 1.0};
const BackOut kSurvivalBackOut = {
    "A stop inside the adventure loop still logs \"生存探险任务执行完毕\" and taps its way back "
    "to the main screen (two close steps and a look for the main screen).",
    close_tap, 2, 3, 2.0};
const BackOut kHotSpringSelection = {
    "The ninja selection does not check the flag, so a stop during the selection still lets its "
    "remaining taps happen without pauses.",
    [](const sim::InputEvent& e) { return e.kind != "text" && e.scene == "select"; }, 12};
const BackOut kHotSpringEnjoy = {
    "The final enjoy tap does not check the flag: a stop during the last 1 s sleep still starts "
    "the bath.",
    [](const sim::InputEvent& e) { return tap_at(e, "1175,608"); }, 1};

// The escort's own word for a navigation that failed or was cut short.
const char* const kNavigationCut = "押镖导航失败或被中断";

struct Kind {
  const char* name;
  std::function<sim::Scenario()> scenario;
  std::function<Handle(const Runtime&)> make;
  // The run's closing line, last after a stop; empty: the kind has none.
  std::string closing = {};
  std::vector<BackOut> back_outs = {};
  // Lines a stopped run may still print although they read as failures,
  // because they say what the stop did rather than what went wrong.
  Lines stop_lines = {};
  // Virtual seconds after which a run that has not ended is stopped (again).
  double horizon = 4000;
};

sim::Scenario scenario_of(const std::string& file, const std::string& start = {}) {
  auto scenario = sim::load_scenario_file(testing::test_scenario(file));
  if (!start.empty())
    scenario.start = start;
  return scenario;
}

ArenaOptions matches(int count) {
  ArenaOptions options;
  options.max_matches = count;
  return options;
}

// The lobby trials end on their win target.
ArenaOptions wins(int count) {
  ArenaOptions options;
  options.stop_on_wins = count;
  return options;
}

std::vector<Kind> kinds(const std::string& record_path) {
  auto yabiao = [](bool twice) {
    return [twice] {
      auto scenario = scenario_of("yabiao.json");
      scenario.scenes["org_events"].taps[0].target = "cargo_B";
      scenario.sequences["rolls"] = {{"password", "cargo_A", "cargo_S"}, false};
      return scenario;
    };
  };
  return {
      {"arena", [] { return scenario_of("arena.json", "ready"); },
       [](const Runtime& r) {
         return handle(std::make_shared<ArenaScript>("", "adb", matches(2), r));
       },
       "竞技场自动战斗脚本已停止"},
      {"bond duel", [] { return scenario_of("bond_duel.json"); },
       [](const Runtime& r) {
         return handle(std::make_shared<BondDuelScript>("", "adb", wins(2), r));
       },
       "[羁绊对决] 已停止"},
      {"attack-defense", [] { return scenario_of("attack_defense.json"); },
       [](const Runtime& r) {
         return handle(
             std::make_shared<AttackDefenseTrainingScript>("", "adb", ArenaOptions{}, "daily", r));
       },
       "[攻防特训] 已停止"},
      {"twin trial", [] { return scenario_of("twin_trial.json"); },
       [](const Runtime& r) {
         return handle(std::make_shared<TwinTrialScript>("", "adb", wins(2), "captain", r));
       },
       "[双生试炼] 已停止"},
      {"peak trial", [] { return scenario_of("peak_trial.json"); },
       [](const Runtime& r) {
         return handle(std::make_shared<PeakTrialScript>("", "adb", wins(2), r));
       },
       "[巅峰试炼] 已停止"},
      {"champion trial", [] { return scenario_of("champion_trial.json"); },
       [](const Runtime& r) {
         return handle(std::make_shared<ChampionTrialScript>("", "adb", 1, ArenaOptions{}, r));
       },
       "[冠军试炼] 已停止"},
      {"seal trial", [] { return scenario_of("seal_trial.json"); },
       [](const Runtime& r) {
         return handle(std::make_shared<SealTrialScript>("", "adb", false, r));
       },
       "[封印试炼] 脚本已停止"},
      {"alliance",
       [] { return scenario_of("alliance.json"); },
       [](const Runtime& r) {
         return handle(std::make_shared<AllianceScript>("", "adb", std::nullopt, r));
       },
       "",
       {kAllianceBackOut}},
      {"survival",
       [] { return scenario_of("sa.json"); },
       [](const Runtime& r) { return handle(std::make_shared<SaScript>("", "adb", "波之国", r)); },
       "",
       {kSurvivalBackOut},
       {"警告: 未能确认回到主界面"}},
      {"escort",
       yabiao(false),
       [](const Runtime& r) {
         return handle(std::make_shared<YabiaoScript>("", "adb", std::nullopt, "1;rm a", false, r));
       },
       "",
       {},
       {kNavigationCut}},
      {"escort twice",
       yabiao(true),
       [](const Runtime& r) {
         return handle(std::make_shared<YabiaoScript>("", "adb", std::nullopt, "1;rm a", true, r));
       },
       "",
       {},
       {kNavigationCut}},
      {"fragment sweep", [] { return scenario_of("ninja_fragments.json"); },
       // A fresh record each run, so every run has the same ninjas to sweep.
       [record_path, runs = std::make_shared<int>(0)](const Runtime& r) {
         const std::string path = record_path + std::to_string(++*runs);
         return handle(
             std::make_shared<NinjaFragmentsScript>("", "adb", std::nullopt, false, path, r));
       },
       ""},
      {"pipeline",
       [] {
         auto scenario = scenario_of("daily_pipeline.json");
         scenario.counters["arena_entry"] = 1;
         return scenario;
       },
       [](const Runtime& r) {
         DailyCombinationOptions options;
         options.include_arena = true;
         options.skip_ninja_fragments = true;
         options.arena_settings.max_matches = 1;
         return handle(make_daily_combination(std::move(options), r));
       },
       "",
       {kAllianceBackOut, kSurvivalBackOut},
       {"警告: 未能确认回到主界面"}},
      {"hot spring",
       [] { return scenario_of("hot_spring.json"); },
       [](const Runtime& r) {
         return handle(std::make_shared<HotSpringScript>("", "adb", false, r));
       },
       "",
       {kHotSpringSelection, kHotSpringEnjoy},
       // The selection goes on after a stop, but its captures are refused:
       // the bottom avatars are then tapped at their fallback places.
       {"未能识别到底部足够的忍者头像，使用备用坐标补选"}},
      {"talisman", [] { return scenario_of("ninja_talisman.json"); },
       [](const Runtime& r) {
         return handle(std::make_shared<NinjaTalismanScript>("", "adb", std::nullopt, "1234", r));
       },
       "[忍符] 自动抽取忍符已停止"},
      {"dreamland",
       [] { return scenario_of("dreamland.json", "menu"); },
       [](const Runtime& r) { return handle(std::make_shared<DreamlandScript>("", "adb", r)); },
       "============================================================",
       {},
       // A fight cut short by a stop is skipped with these lines by design.
       {"战斗等待失败", "战斗失败，跳过", "事件处理失败", "战斗未开始", "未出现fight_1",
        "未出现fight_2", "营地处理失败"},
       // It explores without end: ten minutes hold two floors.
       600},
  };
}

// How long start() may take to come back after a stop, from the end of the
// device command running at it (the stop comes from the device's record, so
// inside a command): waits look at the flag at least every 0.1 s. A
// back-out's own commands and pauses come on top.
constexpr double kReturnBound = 1;

// Lines that say a tap or a step on the device was done; none may follow a
// stop unless a back-out sent it.
bool claims_an_action(const std::string& line) {
  for (const char* mark : {"点击位置", "点击自动战斗按钮", "已执行", "已点击"}) {
    if (line.find(mark) != std::string::npos)
      return true;
  }
  return false;
}

// The in-process adb, timing the command that runs when the stop comes.
class TimingRunner : public ProcessRunner {
 public:
  TimingRunner(std::shared_ptr<ProcessRunner> inner, std::shared_ptr<Clock> clock)
      : inner_(std::move(inner)), clock_(std::move(clock)) {}
  ProcessResult run(const std::vector<std::string>& argv, double timeout) override {
    const bool after_stop = stopped;
    const double began = clock_->monotonic();
    ProcessResult result = inner_->run(argv, timeout);
    if (after_stop)
      seconds_after_stop += clock_->monotonic() - began;
    else if (stopped && !running_command_end)
      running_command_end = clock_->monotonic();
    return result;
  }
  bool stopped = false;
  std::optional<double> running_command_end;
  // Spent in the commands begun after the stop: a back-out's, as any other
  // fails the run on its own.
  double seconds_after_stop = 0;

 private:
  std::shared_ptr<ProcessRunner> inner_;
  std::shared_ptr<Clock> clock_;
};

bool reads_as_failure(const std::string& line) {
  for (const char* mark : {"失败", "超时", "异常", "错误", "未能"}) {
    if (line.find(mark) != std::string::npos)
      return true;
  }
  return false;
}

struct Outcome {
  std::vector<sim::InputEvent> record;  // the device's record when the run ended
  std::string failure;                  // empty when the stop was kept
};

std::string describe(const sim::InputEvent& e) {
  std::string text = e.kind;
  for (const auto& arg : e.args)
    text += " " + arg;
  return text + " on " + e.scene;
}

// The entries (1-based) of a whole run's record to stop at: the first of
// each kind of entry (a capture, a tap, a key...) on each screen, once for
// every screen the run came to it from. A stop so lands in every wait (the
// first capture of a screen is taken while the script waits for it) and
// before every kind of input, in each phase of the run, while a run that
// repeats itself (match after match) is stopped only where it first did each
// thing. Later entries of the same kind add no new moment: the script is in
// the same loop at the same step. A run with more such moments than
// kMostStops is stopped at that many of them, spread evenly from the first to
// the last, so that the table stays affordable under the sanitizers.
constexpr size_t kMostStops = 12;

std::vector<size_t> stop_points(const std::vector<sim::InputEvent>& record) {
  std::set<std::string> seen;
  std::vector<size_t> points;
  std::string came_from, current;
  for (size_t i = 0; i < record.size(); ++i) {
    const sim::InputEvent& entry = record[i];
    if (entry.scene != current) {
      came_from = current;
      current = entry.scene;
    }
    if (seen.insert(entry.kind + "|" + came_from + ">" + current).second)
      points.push_back(i + 1);
  }
  if (points.size() <= kMostStops)
    return points;
  std::vector<size_t> spread;
  for (size_t k = 0; k < kMostStops; ++k)
    spread.push_back(points[k * (points.size() - 1) / (kMostStops - 1)]);
  return spread;
}

// One run of `kind`, stopped before start() when `stop_at` is 0, at the
// `stop_at`-th entry of the device's record otherwise, or never (only at the
// deadline) when it is nothing.
Outcome run_once(const Kind& kind, std::optional<size_t> stop_at) {
  testing::PrintCapture printed;
  auto session = sim::make_sim_session(kind.scenario());
  auto runner = std::make_shared<TimingRunner>(session.runtime.runner, session.clock);
  session.runtime.runner = runner;
  Handle script = kind.make(session.runtime);
  std::optional<double> stopped_time;
  size_t inputs_before = 0, lines_before = 0, entries = 0, record_before = 0;
  auto stop_now = [&] {
    stopped_time = session.clock->monotonic();
    inputs_before = session.device->events().size();
    record_before = session.device->record().size();
    lines_before = printed.lines().size();
    runner->stopped = true;
    script.stop();
  };
  bool stopped_on_input = false;
  session.device->set_record_listener([&](const sim::InputEvent& e) {
    ++entries;
    if (stop_at && *stop_at > 0 && entries == *stop_at && !stopped_time) {
      stopped_on_input = e.kind != "capture";
      stop_now();
    }
  });
  // A run that lost its stop fails on the time bound instead of hanging.
  session.clock->call_at(kind.horizon, [&] { script.stop(); });
  if (stop_at && *stop_at == 0)
    stop_now();
  std::optional<std::string> error;
  try {
    script.start();
  } catch (const std::exception& thrown) {
    error = thrown.what();
  }
  Outcome outcome;
  outcome.record = session.device->record();
  if (!stopped_time)
    return outcome;
  std::string& failure = outcome.failure;
  if (error)
    failure += "error after the stop: " + *error + "\n";
  std::vector<int> used(kind.back_outs.size(), 0);
  const auto events = session.device->events();
  for (size_t i = inputs_before; i < events.size(); ++i) {
    bool allowed = false;
    for (size_t b = 0; b < kind.back_outs.size() && !allowed; ++b) {
      if (kind.back_outs[b].fits(events[i]) && used[b] < kind.back_outs[b].most) {
        ++used[b];
        allowed = true;
      }
    }
    if (!allowed)
      failure += "input after the stop: " + describe(events[i]) + "\n";
  }
  // What the back-outs that ran may add: their looks and their pauses.
  int looks = 0;
  double pauses = 0;
  for (size_t b = 0; b < kind.back_outs.size(); ++b) {
    if (used[b] > 0) {
      looks += kind.back_outs[b].looks;
      pauses += kind.back_outs[b].pauses;
    }
  }
  const double took = session.clock->monotonic() -
                      runner->running_command_end.value_or(*stopped_time) -
                      runner->seconds_after_stop;
  if (took > kReturnBound + pauses + 1e-9)
    failure += "start() came back " + std::to_string(took) + " s after the stop\n";
  const auto record = session.device->record();
  for (size_t i = record_before; i < record.size(); ++i) {
    if (record[i].kind == "capture" && looks-- <= 0)
      failure += "capture after the stop at " + std::to_string(record[i].time) + " s\n";
  }
  // A back-out's taps may be told of, and so may the input the stop came
  // with (once); nothing else done after the stop.
  const bool backed_out = std::any_of(used.begin(), used.end(), [](int n) { return n > 0; });
  int told_of_stop_input = 0;
  const Lines lines = printed.lines();
  if (!kind.closing.empty() && (lines.empty() || lines.back() != kind.closing))
    failure += "last line: " + (lines.empty() ? std::string("none") : lines.back()) + "\n";
  for (size_t i = lines_before; i < lines.size(); ++i) {
    const bool stop_line = std::find(kind.stop_lines.begin(), kind.stop_lines.end(), lines[i]) !=
                           kind.stop_lines.end();
    if (reads_as_failure(lines[i]) && !stop_line)
      failure += "failure line after the stop: " + lines[i] + "\n";
    if (claims_an_action(lines[i]) && !backed_out &&
        !(stopped_on_input && told_of_stop_input++ == 0))
      failure += "line claiming an action after the stop: " + lines[i] + "\n";
  }
  return outcome;
}

// One row of the table per script kind.
class StopTableTest : public ::testing::TestWithParam<size_t> {};

const std::vector<Kind>& table() {
  static testing::TempDir dir;
  static const std::vector<Kind> kinds_ = kinds(dir.file("ninja_fragments.sqlite3"));
  return kinds_;
}

TEST_P(StopTableTest, KeepsItsStopWhereverItComes) {
  const Kind& kind = table().at(GetParam());
  // A stop before start(): the run begins stopped.
  const Outcome early = run_once(kind, 0);
  EXPECT_EQ(early.failure, "") << "stopped before start()";
  // The whole run once, to find the moments to stop at.
  const Outcome whole = run_once(kind, std::nullopt);
  ASSERT_GT(whole.record.size(), 4u);
  for (size_t at : stop_points(whole.record)) {
    const Outcome stopped = run_once(kind, at);
    EXPECT_EQ(stopped.failure, "") << "stopped at entry " << at << " of " << whole.record.size()
                                   << " (" << describe(whole.record[at - 1]) << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, StopTableTest, ::testing::Range<size_t>(0, table().size()),
                         [](const ::testing::TestParamInfo<size_t>& param) {
                           std::string name = table().at(param.param).name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c)))
                               c = '_';
                           }
                           return name;
                         });

// A result screen that comes on its own at `offset` seconds after the round
// began: before the 30-minute mark it is counted, after it it is only
// handled on screen.
TEST(StopScenarioTest, ASealResultPastThirtyMinutesIsHandledButNotCounted) {
  const char* const kRoundStart = "[步骤5-6] 进入战前准备阶段...";
  struct Case {
    const char* name;
    double offset;
    int battles;
    bool late;
  };
  const Case cases[] = {{"just before the mark", 1799.5, 1, false},
                        {"just after the mark", 1800.01, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto scenario = scenario_of("seal_trial.json");
    scenario.scenes["fighting"].timer->after = 100000;  // no result but the one below
    // The round's start is the same in every run: nothing before it changed.
    double round_start = 0;
    {
      testing::TrialRun<SealTrialScript> probe(scenario);
      probe.make(false);
      probe.run(200);
      ASSERT_TRUE(probe.time_of(kRoundStart));
      round_start = *probe.time_of(kRoundStart);
    }
    scenario.popups.push_back({round_start + c.offset, "win"});
    testing::TrialRun<SealTrialScript> run(scenario);
    run.make(false);
    run.run(round_start + 1900);
    EXPECT_EQ(run.script->total_battles, c.battles);
    EXPECT_EQ(run.script->wins, c.battles);
    EXPECT_EQ(run.count("[封印试炼] 本轮战斗超过30分钟，进行异常处理..."), c.late ? 1u : 0u);
    EXPECT_EQ(run.count("[封印试炼] 检测到胜利/失败界面，进行战斗结束处理..."), c.late ? 1u : 0u);
    EXPECT_EQ(run.count("[封印试炼] 战斗异常或超时"), c.late ? 1u : 0u);
    // Either way the result screen was tapped away back to the event.
    EXPECT_EQ(run.taps_in("win").front(), "600,360");
  }
}

// A stop that comes with the capture that reads the first cargo's grade: the
// escort ends as interrupted, with no set-off, no refresh and no password.
TEST(StopScenarioTest, AStopWhileTheCargoGradeIsReadSetsNothingOff) {
  for (const std::string first : {"cargo_S", "cargo_B"}) {
    SCOPED_TRACE(first);
    auto scenario = scenario_of("yabiao.json");
    scenario.scenes["org_events"].taps[0].target = first;
    scenario.sequences["rolls"] = {{"password", "cargo_S"}, false};
    testing::TrialRun<YabiaoScript> run(scenario);
    run.make(std::optional<std::string>{}, std::optional<std::string>{"1;rm a"}, true);
    run.session.device->set_record_listener([&](const sim::InputEvent& e) {
      if (e.kind == "capture" && e.scene == first)
        run.script->stop();
    });
    run.run();
    EXPECT_EQ(run.count("押镖刷新被中断"), 1u);
    EXPECT_TRUE(run.taps_in(first).empty());
    EXPECT_EQ(run.session.device->typed_text(), "");
    EXPECT_EQ(run.session.device->current_scene(), first);
    EXPECT_EQ(run.count("第一次押镖任务执行完毕"), 0u);
  }
}

}  // namespace
}  // namespace quillet
