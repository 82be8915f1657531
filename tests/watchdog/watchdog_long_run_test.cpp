// Eight hours of virtual time: the daily pipeline and then its arena stage
// without a match limit, under watch, while the game crashes twice and
// freezes once at times drawn from a seed. Each is seen within its bound and
// recovered, the work goes on to the end, and the evidence stays bounded.
#include <gtest/gtest.h>

#include <random>

#include "scripts/daily/daily_stages.h"
#include "watchdog/watched_script.h"
#include "watchdog_fixture.h"

namespace quillet {
namespace {

using testing::WatchedGame;

constexpr double kEightHours = 8 * 3600;

struct Faults {
  std::vector<double> crashes;
  double freeze;
};

// Two crashes and a freeze inside the arena's hours, far enough apart that
// each recovery is over before the next fault.
Faults draw_faults(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> at(1800, kEightHours - 3600);
  std::vector<double> times;
  while (times.size() < 3) {
    const double t = at(random);
    if (std::all_of(times.begin(), times.end(), [t](double u) { return std::abs(t - u) > 2400; }))
      times.push_back(t);
  }
  return {{times[0], times[1]}, times[2]};
}

TEST(WatchdogLongRun, EightHoursWithTwoCrashesAndAFreezeEndWithTheWorkGoingOn) {
  const unsigned seed = 4501;
  const Faults faults = draw_faults(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  WatchedGame game([&faults](sim::Scenario& s) {
    s.faults.crashes = faults.crashes;
    std::sort(s.faults.crashes.begin(), s.faults.crashes.end());
    s.faults.freezes = {{faults.freeze, faults.freeze + 3000}};
  });
  game.settings.evidence_bounds.folders = 2;
  DailyCombinationOptions options;
  options.include_arena = true;
  options.skip_ninja_fragments = true;
  options.stage_wrapper = watched_stages(game.settings);
  auto pipeline = make_daily_combination(options, game.session.runtime);
  // Weakly: a stop the run ends before would keep the pipeline (and the
  // device it holds) alive through the clock's queue.
  game.session.clock->call_at(kEightHours,
                              [weak = std::weak_ptr<DailyCombinationScript>(pipeline)] {
                                if (auto running = weak.lock())
                                  running->stop();
                              });
  pipeline->start();
  EXPECT_GE(game.now(), kEightHours);

  // Every fault acted on within its bound: a crash at the next look at the
  // game (30 s), the freeze once the arena's screen was still for 600 s.
  const auto stops = game.times_of("am", "force-stop");
  ASSERT_EQ(stops.size(), 3u);
  auto acted_within = [&stops](double from, double bound) {
    return std::any_of(stops.begin(), stops.end(),
                       [&](double t) { return t >= from && t <= from + bound; });
  };
  for (double crash : faults.crashes)
    EXPECT_TRUE(acted_within(crash, 30 + 5)) << "crash at " << crash;
  EXPECT_TRUE(acted_within(faults.freeze, 600 + 10)) << "freeze at " << faults.freeze;
  EXPECT_EQ(game.count("[看门狗] 恢复完成，重新开始竞技场"), 3u);
  EXPECT_EQ(game.count("[阶段1/4] 联军试炼执行完成"), 1u);
  // Matches were played after the last recovery, up to the end.
  const auto plays = game.times_of("tap");
  ASSERT_FALSE(plays.empty());
  EXPECT_GT(plays.back(), kEightHours - 300);
  EXPECT_EQ(game.evidence_folders(), 2u) << "bounded: the oldest went first";
}

}  // namespace
}  // namespace quillet
