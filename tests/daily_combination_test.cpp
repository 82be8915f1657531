// The daily pipelines against stage doubles: the order of the stages, the
// main-screen checks between them, the ten-second wait for the main screen,
// the arena step, and what a stop does at each point.
#include <gtest/gtest.h>

#include <map>

#include "support/daily_doubles.h"
#include "support/print_capture.h"

namespace quillet {
namespace {

using testing::DailyJournal;
using testing::StageDouble;
using Lines = std::vector<std::string>;

const char* const kEscort = "押镖×2";
const char* const kAlliance = "联军试炼";
const char* const kSurvival = "生存探险";
const char* const kSweep = "忍者碎片扫荡";
const char* const kArena = "竞技场";
const char* const kBanner = "========================================";

// A pipeline on doubles in virtual time.
struct PipelineRig {
  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
  std::shared_ptr<DailyJournal> journal = std::make_shared<DailyJournal>(clock);
  std::vector<bool> main_screen = {true};
  bool reaches_arena = true;
  // Called on each stage as it is built, by its name.
  std::map<std::string, std::function<void(StageDouble&)>> on_build;
  std::vector<std::weak_ptr<StageDouble>> built;
  std::weak_ptr<int> screen_alive;
  testing::PrintCapture printed;
  std::shared_ptr<DailyCombinationScript> pipeline;

  DailyStageFactory stage(const char* name) {
    return [this, name](const DailyCombinationOptions&, const Runtime&) {
      auto double_ = std::make_shared<StageDouble>(name, journal);
      built.push_back(double_);
      if (on_build.count(name))
        on_build[name](*double_);
      return double_;
    };
  }

  DailyCombinationScript& make(DailyCombinationOptions options = {}) {
    DailyStageFactories stages{stage(kEscort), stage(kAlliance), stage(kSurvival), stage(kSweep),
                               stage(kArena)};
    auto make_screen = [this](const DailyCombinationOptions&, const Runtime&) {
      // The screen's lifetime is watched through a token it owns.
      struct Watched : testing::ScreenDouble {
        using ScreenDouble::ScreenDouble;
        std::shared_ptr<int> token = std::make_shared<int>(0);
      };
      auto screen = std::make_unique<Watched>(journal, main_screen, reaches_arena);
      screen_alive = screen->token;
      return screen;
    };
    Runtime runtime{nullptr, clock};
    pipeline =
        std::make_shared<DailyCombinationScript>(std::move(options), runtime, stages, make_screen);
    return *pipeline;
  }
  Lines lines() { return printed.lines(); }
  size_t count(const std::string& line) {
    auto all = lines();
    return static_cast<size_t>(std::count(all.begin(), all.end(), line));
  }
  double time_of(const std::string& what) {
    for (const auto& entry : journal->entries()) {
      if (entry.what == what)
        return entry.time;
    }
    ADD_FAILURE() << "never: " << what;
    return -1;
  }
};

DailyCombinationOptions flags(bool arena, bool escort, bool skip_sweep) {
  DailyCombinationOptions options;
  options.include_arena = arena;
  options.include_yabiao = escort;
  options.skip_ninja_fragments = skip_sweep;
  return options;
}

TEST(DailyCombinationTest, EachPipelineRunsItsStagesInOrderUnderItsOrderLine) {
  struct Case {
    DailyCombinationOptions options;
    const char* order;
    Lines stages;
  };
  const Case cases[] = {
      {flags(false, false, false),
       "执行顺序: 联军试炼 → 生存探险 → 忍者碎片扫荡",
       {kAlliance, kSurvival, kSweep}},
      {flags(true, false, true),
       "执行顺序: 联军试炼 → 生存探险 → 竞技场",
       {kAlliance, kSurvival, kArena}},
      {flags(true, false, false),
       "执行顺序: 联军试炼 → 生存探险 → 忍者碎片扫荡 → 竞技场",
       {kAlliance, kSurvival, kSweep, kArena}},
      {flags(true, true, false),
       "执行顺序: 押镖×2 → 联军试炼 → 生存探险 → 忍者碎片扫荡 → 竞技场",
       {kEscort, kAlliance, kSurvival, kSweep, kArena}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    PipelineRig rig;
    rig.make(c.options).start();
    const Lines lines = rig.lines();
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 4),
              (Lines{kBanner, "日常组合技脚本已启动", c.order, kBanner}));
    EXPECT_EQ(Lines(lines.end() - 3, lines.end()), (Lines{kBanner, "日常组合技执行完成", kBanner}));
    Lines started;
    for (const auto& what : rig.journal->whats("start "))
      started.push_back(what.substr(6));
    EXPECT_EQ(started, c.stages);
    EXPECT_FALSE(rig.pipeline->running);
  }
}

TEST(DailyCombinationTest, StagesAreAnnouncedAndEachIsFollowedByACheckTwoSecondsLater) {
  PipelineRig rig;
  rig.main_screen = {true, false, true};  // prepared; not back after the alliance
  rig.make().start();
  for (const char* line :
       {"\n[准备阶段] 检查是否在日组主界面...", "\n[阶段1/4] 开始执行联军试炼...",
        "[阶段1/4] 联军试炼执行完成", "[警告] 联军试炼执行完毕，未能确认回到主界面",
        "\n[阶段2/4] 开始执行生存探险...", "[阶段2/4] 生存探险执行完成",
        "[确认] 生存探险执行完毕，已回到主界面", "\n[阶段3/4] 开始执行忍者碎片扫荡...",
        "[阶段3/4] 忍者碎片扫荡执行完成", "[确认] 忍者碎片扫荡执行完毕，已回到主界面"})
    EXPECT_EQ(rig.count(line), 1u) << line;
  // The check comes 2 s after a stage ends; the next stage right after it.
  std::vector<double> checks;
  for (const auto& entry : rig.journal->entries()) {
    if (entry.what == "check")
      checks.push_back(entry.time);
  }
  EXPECT_EQ(checks, (std::vector<double>{0, 2, 4, 6}));
  EXPECT_EQ(rig.time_of("start 生存探险"), 2);
  EXPECT_EQ(rig.count("日常组合技执行完成"), 1u);  // a warning does not end it
}

TEST(DailyCombinationTest, AStageStillFlaggedRunningAfterItsStartIsWaitedFor) {
  PipelineRig rig;
  rig.on_build[kAlliance] = [](StageDouble& stage) { stage.lingers = 3.5; };
  rig.make().start();
  // Polled every second while flagged, then the two-second pause.
  EXPECT_EQ(rig.time_of("start 生存探险"), 4 + 2);
}

TEST(DailyCombinationTest, AwayFromTheMainScreenItCountsDownTenSecondsAndEnds) {
  PipelineRig rig;
  rig.main_screen = {false};
  rig.make().start();
  Lines expected = {"\n[准备阶段] 检查是否在日组主界面...",
                    "警告: 未在日组主界面，请手动切换到日常任务界面"};
  for (int left = 10; left >= 1; --left)
    expected.push_back("等待切换到日组主界面... (" + std::to_string(left) + ")");
  expected.push_back("错误: 未能切换到日组主界面，脚本停止");
  const Lines lines = rig.lines();
  ASSERT_GE(lines.size(), 4 + expected.size());
  EXPECT_EQ(Lines(lines.begin() + 4, lines.end()), expected);
  EXPECT_TRUE(rig.journal->whats("start ").empty());
  EXPECT_EQ(rig.clock->monotonic(), 10);
}

TEST(DailyCombinationTest, TheCountdownEndsWhenTheMainScreenShows) {
  PipelineRig rig;
  rig.main_screen = {false, false, false, true};
  rig.make().start();
  EXPECT_EQ(rig.count("等待切换到日组主界面... (9)"), 1u);
  EXPECT_EQ(rig.count("等待切换到日组主界面... (8)"), 0u);
  EXPECT_EQ(rig.time_of("start 联军试炼"), 2);
  EXPECT_EQ(rig.count("日常组合技执行完成"), 1u);
}

TEST(DailyCombinationTest, AStopDuringAStageEndsThePipelineAfterThatStage) {
  PipelineRig rig;
  DailyCombinationScript& pipeline = rig.make(flags(true, false, false));
  rig.on_build[kSurvival] = [&](StageDouble& stage) { stage.body = [&] { pipeline.stop(); }; };
  pipeline.start();
  // Every stage built so far is told, in the stop order; nothing comes later.
  EXPECT_EQ(rig.journal->whats("stop "), (Lines{"stop 联军试炼", "stop 生存探险"}));
  EXPECT_EQ(rig.count("[阶段2/4] 生存探险执行完成"), 1u);
  EXPECT_EQ(rig.count("日常组合技脚本已停止"), 1u);
  EXPECT_EQ(rig.lines().back(), "[阶段2/4] 生存探险执行完成");
  EXPECT_EQ(rig.journal->whats("start "), (Lines{"start 联军试炼", "start 生存探险"}));
  EXPECT_EQ(rig.count(kBanner), 2u);  // the opening banner only
}

TEST(DailyCombinationTest, AStopWhileAStageIsBuiltKeepsItFromStarting) {
  PipelineRig rig;
  DailyCombinationScript& pipeline = rig.make();
  rig.on_build[kAlliance] = [&](StageDouble&) { pipeline.stop(); };
  pipeline.start();
  EXPECT_TRUE(rig.journal->whats("start ").empty());
  EXPECT_EQ(rig.count("[阶段1/4] 联军试炼执行完成"), 1u);
  EXPECT_EQ(rig.count("\n[阶段2/4] 开始执行生存探险..."), 0u);
}

TEST(DailyCombinationTest, TheArenaStepNavigatesThenAsksTheValidator) {
  struct Case {
    const char* name;
    bool reaches_arena;
    std::optional<bool> valid;  // none: no validator
    Lines expected_lines;
    bool arena_runs;
  };
  const Case cases[] = {
      {"navigation fails", false, true, {"[错误] 导航到竞技场失败"}, false},
      {"refused", true, false, {"[错误] 竞技场高阶模式配置验证失败，组合技终止"}, false},
      {"no validator", true, std::nullopt, {"[警告] 未提供竞技场验证器，跳过验证"}, true},
      {"accepted", true, true, {"\n[阶段4/4] 开始执行竞技场（高阶模式）..."}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PipelineRig rig;
    rig.reaches_arena = c.reaches_arena;
    auto options = flags(true, false, true);
    if (c.valid) {
      options.arena_validator = [&rig, valid = *c.valid] {
        rig.journal->note("validate");
        return valid;
      };
    }
    rig.make(options).start();
    for (const auto& line : c.expected_lines)
      EXPECT_EQ(rig.count(line), 1u) << line;
    const auto started = rig.journal->whats("start ");
    EXPECT_EQ(started.back() == "start 竞技场", c.arena_runs);
    EXPECT_EQ(rig.count("日常组合技执行完成"), c.arena_runs ? 1u : 0u);
    // The validator is asked only after the arena was reached.
    const auto steps = rig.journal->whats();
    const auto navigate = std::find(steps.begin(), steps.end(), "navigate");
    ASSERT_NE(navigate, steps.end());
    const auto validate = std::find(steps.begin(), steps.end(), "validate");
    if (c.reaches_arena && c.valid)
      EXPECT_GT(validate, navigate);
    else
      EXPECT_EQ(validate, steps.end());
  }
}

TEST(DailyCombinationTest, AnErrorEndsThePipelineAndEveryWayOutReleasesTheStages) {
  struct Case {
    const char* name;
    std::function<void(PipelineRig&)> arrange;
    const char* last_line;
  };
  const Case cases[] = {
      {"normal end", [](PipelineRig&) {}, kBanner},
      {"a stage throws",
       [](PipelineRig& rig) {
         rig.on_build[kSurvival] = [](StageDouble& stage) {
           stage.body = [] { throw std::runtime_error("boom"); };
         };
       },
       "日常组合技执行异常: boom"},
      {"not on the main screen", [](PipelineRig& rig) { rig.main_screen = {false}; },
       "错误: 未能切换到日组主界面，脚本停止"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PipelineRig rig;
    c.arrange(rig);
    auto& pipeline = rig.make();
    pipeline.start();
    EXPECT_EQ(rig.lines().back(), c.last_line);
    EXPECT_FALSE(pipeline.running);
    for (const auto& stage : rig.built)
      EXPECT_TRUE(stage.expired());
    EXPECT_TRUE(rig.screen_alive.expired());
    pipeline.stop();  // after the run: nothing left to reach
    EXPECT_TRUE(rig.journal->whats("stop ").empty());
  }
}

}  // namespace
}  // namespace quillet
