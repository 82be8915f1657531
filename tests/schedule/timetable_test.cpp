// The timetable in virtual time: a week on two devices, runs queued on their
// device, missed nights, clocks and time zones moved, summer time.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "schedule/schedule_planner.h"
#include "timetable_fixture.h"

namespace quillet {
namespace {

using testing::LocalZone;
using testing::TimetableLog;
using Labels = std::vector<std::string>;

TEST(TimetableTest, AWeekOnTwoDevicesRunsEachSlotOnceAndNeverTwoRunsOnADevice) {
  LocalZone zone;
  ScheduleEntry daily = testing::daily_at("日常", "A", 0, 0);
  daily.when.game_day_start = true;
  daily.when.offset_minutes = 10;                                 // 05:10
  ScheduleEntry arena = testing::daily_at("竞技场", "A", 5, 20);  // while 日常 runs
  ScheduleEntry weekend = testing::daily_at("周末", "A", 12, 0);
  weekend.when.weekdays = {0, 6};
  ScheduleEntry other = daily;
  other.name = "日常B";
  other.device = "B";
  ScheduleEntry off = testing::daily_at("关闭", "B", 9, 0);
  off.enabled = false;
  TimetableLog log;
  // Monday 2026-12-14 to Monday 2026-12-21.
  testing::run_timetable(log, {daily, arena, weekend, other, off}, "2026-12-14T00:00", 7 * 24,
                         {{"日常", 40}, {"日常B", 40}});

  EXPECT_EQ(log.overlaps, 0);
  std::map<std::string, int> runs_of;
  for (const auto& run : log.runs)
    ++runs_of[run.entry];
  EXPECT_EQ(runs_of,
            (std::map<std::string, int>{{"日常", 7}, {"竞技场", 7}, {"周末", 2}, {"日常B", 7}}));
  const std::set<std::string> distinct(log.started_slots.begin(), log.started_slots.end());
  EXPECT_EQ(distinct.size(), log.started_slots.size());
  EXPECT_TRUE(distinct.count("周末@2026-12-19T12:00") && distinct.count("周末@2026-12-20T12:00"));
  EXPECT_TRUE(distinct.count("日常@2026-12-20T05:10"));
  // The arena came due while the daily run held device A: it waited, each day.
  EXPECT_EQ(std::count(log.waited.begin(), log.waited.end(), "竞技场"), 7);
  // Each arena run began once that day's daily run had left device A.
  for (const auto& run : log.runs) {
    if (run.entry != "竞技场")
      continue;
    const bool after_daily = std::any_of(log.runs.begin(), log.runs.end(), [&](const auto& d) {
      return d.entry == "日常" && d.ended <= run.began &&
             run.began - d.began < std::chrono::hours(6);
    });
    EXPECT_TRUE(after_daily) << format_date_time(run.began);
  }
  EXPECT_TRUE(log.missed_slots.empty());
}

// One entry at 20:00 (grace 60 minutes); the wall clock moved at a moment.
TEST(TimetableTest, MissedNightsAndMovedClocksRunEachSlotOnceOrMissIt) {
  struct Case {
    const char* what;
    double move_at_hours;  // after the 19:00 start, on the monotonic clock
    double move_by_hours;
    Labels started, missed;
  };
  const std::vector<Case> cases = {
      {"asleep past 20:00, woken within its grace",
       0.5,
       1.0,
       {"2026-12-14T20:00", "2026-12-15T20:00"},
       {}},
      {"asleep through the night", 0.5, 10.0, {"2026-12-15T20:00"}, {"2026-12-14T20:00"}},
      {"asleep two nights",
       0.5,
       34.0,
       {"2026-12-16T20:00"},
       {"2026-12-14T20:00", "2026-12-15T20:00"}},
      {"set back two hours after the run", 1.5, -2.0, {"2026-12-14T20:00", "2026-12-15T20:00"}, {}},
      {"set back a day after the run", 1.5, -24.0, {"2026-12-14T20:00"}, {}},
      {"set forward past 20:00 by an hour and back",
       0.5,
       1.0,
       {"2026-12-14T20:00", "2026-12-15T20:00"},
       {}},
  };
  LocalZone zone;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TimetableLog log;
    testing::run_timetable(
        log, {testing::daily_at("晚间", "A", 20, 0)}, "2026-12-14T19:00", 28, {},
        [&c](VirtualClock& clock, ScheduleRunner&) {
          clock.call_at(c.move_at_hours * 3600,
                        [&clock, &c] { clock.shift_wall(c.move_by_hours * 3600); });
          if (std::string(c.what).find("and back") != std::string::npos)
            clock.call_at(c.move_at_hours * 3600 + 1800, [&clock] { clock.shift_wall(-3600); });
        });
    Labels started, missed;
    for (const auto& s : log.started_slots)
      started.push_back(s.substr(s.find('@') + 1));
    for (const auto& s : log.missed_slots)
      missed.push_back(s.substr(s.find('@') + 1));
    EXPECT_EQ(started, c.started);
    EXPECT_EQ(missed, c.missed);
  }
}

TEST(TimetableTest, SummerTimeAndAChangedTimeZoneRunEachSlotOnce) {
  struct Case {
    const char* what;
    const char* start;
    int hour, minute;
    double hours;
    Labels started;
  };
  const std::vector<Case> cases = {
      // 02:30 does not exist on 2027-03-28: the run comes an hour on.
      {"spring forward", "2027-03-27T12:00", 2, 30, 48, {"2027-03-28T03:30", "2027-03-29T02:30"}},
      // 02:30 comes twice on 2027-10-31: it runs once.
      {"fall back", "2027-10-30T12:00", 2, 30, 48, {"2027-10-31T02:30", "2027-11-01T02:30"}},
  };
  LocalZone zone;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TimetableLog log;
    testing::run_timetable(log, {testing::daily_at("夜间", "A", c.hour, c.minute)}, c.start,
                           c.hours);
    Labels started;
    for (const auto& s : log.started_slots)
      started.push_back(s.substr(s.find('@') + 1));
    EXPECT_EQ(started, c.started);
  }
  // At 20:30 the zone moves six hours west: 20:00 comes again and is not
  // run again; the next day's is.
  TimetableLog moved;
  testing::run_timetable(moved, {testing::daily_at("晚间", "A", 20, 0)}, "2026-12-14T19:00", 36, {},
                         [](VirtualClock& clock, ScheduleRunner&) {
                           clock.call_at(1.5 * 3600, [] { LocalZone::set("UTC+5"); });
                         });
  LocalZone::set("CET-1CEST,M3.5.0,M10.5.0/3");
  EXPECT_EQ(moved.started_slots, (Labels{"晚间@2026-12-14T20:00", "晚间@2026-12-15T20:00"}));
}

TEST(TimetableTest, ARunStartedByHandHoldsTheDeviceQueue) {
  LocalZone zone;
  TimetableLog log;
  testing::run_timetable(
      log, {testing::daily_at("竞技场", "A", 10, 0), testing::daily_at("B台", "B", 10, 0)},
      "2026-12-14T09:00", 3, {}, [](VirtualClock& clock, ScheduleRunner& runner) {
        runner.hold("A");
        clock.call_at(1.5 * 3600, [&runner] { runner.release("A"); });
      });
  ASSERT_EQ(log.runs.size(), 2u);
  for (const auto& run : log.runs) {
    const auto due = testing::local(run.device == "A" ? "2026-12-14T10:30" : "2026-12-14T10:00");
    EXPECT_GE(run.began, due) << run.entry;
    EXPECT_LT(run.began, due + std::chrono::minutes(2)) << run.entry;
  }
  EXPECT_EQ(log.waited, (Labels{"竞技场"}));
}

TEST(TimetableTest, ARunThatCannotBeBuiltEndsWithItsErrorAndTheNextDayRunsAgain) {
  LocalZone zone;
  TimetableLog log;
  auto clock = std::make_shared<VirtualClock>(testing::local("2026-12-14T19:00"));
  int attempts = 0;
  ScheduleRunner runner(
      {testing::daily_at("晚间", "A", 20, 0)}, clock,
      [&attempts](const ScheduleEntry&) -> std::shared_ptr<Script> {
        ++attempts;
        throw std::runtime_error("缺少模板");
      },
      log);
  clock->call_at(26 * 3600, [&runner] { runner.stop(); });
  runner.run();
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(log.ends, (Labels{"晚间: 出错: 缺少模板", "晚间: 出错: 缺少模板"}));
  const auto states = runner.states();
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].last_result, "出错: 缺少模板");
  EXPECT_EQ(states[0].next->label, "2026-12-16T20:00");
}

TEST(TimetablePlannerTest, NextRunFollowsTheLabelsNotTheClock) {
  LocalZone zone;
  ScheduleWhen when;
  when.minute_of_day = 20 * 60;
  when.weekdays = {1, 5};                               // Monday, Friday
  const auto now = testing::local("2026-12-15T12:00");  // Tuesday
  EXPECT_EQ(next_slot(when, now, "")->label, "2026-12-18T20:00");
  EXPECT_EQ(latest_slot(when, now)->label, "2026-12-14T20:00");
  // Done up to Friday's: the next is Monday's, whatever the clock says.
  EXPECT_EQ(next_slot(when, now, "2026-12-18T20:00")->label, "2026-12-21T20:00");
  ScheduleWhen late;
  late.game_day_start = true;
  late.offset_minutes = 20 * 60;  // 01:00 of the next calendar day
  EXPECT_EQ(next_slot(late, now, "")->label, "2026-12-16T01:00");
}

}  // namespace
}  // namespace quillet
