#include "schedule/schedule_planner.h"

#include <algorithm>

#include "utils/local_time.h"

namespace quillet {

namespace {

using std::chrono::hours;
constexpr auto kLookBack = hours(24 * 8);

}  // namespace

std::vector<ScheduleSlot> slots_between(const ScheduleWhen& when,
                                        std::chrono::system_clock::time_point from,
                                        std::chrono::system_clock::time_point to) {
  std::vector<ScheduleSlot> slots;
  if (to <= from)
    return slots;
  from = std::max(from, to - kLookBack);
  // A day either side: an offset past midnight, or a zone far from the
  // dates the two ends fall on, still finds its slot.
  const LocalDate first = local_date_of(from);
  const int span = static_cast<int>(std::chrono::duration_cast<hours>(to - from).count() / 24) + 3;
  for (int day = -1; day <= span; ++day) {
    const LocalMinute minute = local_minute(first, day, when.minutes_after_midnight());
    if (!when.weekdays.empty() && !when.weekdays.count(minute.weekday))
      continue;
    if (minute.at > from && minute.at <= to)
      slots.push_back({minute.at, minute.label});
  }
  std::sort(slots.begin(), slots.end(), [](const ScheduleSlot& a, const ScheduleSlot& b) {
    return a.at < b.at || (a.at == b.at && a.label < b.label);
  });
  slots.erase(
      std::unique(slots.begin(), slots.end(),
                  [](const ScheduleSlot& a, const ScheduleSlot& b) { return a.label == b.label; }),
      slots.end());
  return slots;
}

std::optional<ScheduleSlot> latest_slot(const ScheduleWhen& when,
                                        std::chrono::system_clock::time_point now) {
  auto slots = slots_between(when, now - kLookBack, now);
  if (slots.empty())
    return std::nullopt;
  return slots.back();
}

std::optional<ScheduleSlot> next_slot(const ScheduleWhen& when,
                                      std::chrono::system_clock::time_point now,
                                      const std::string& done_label) {
  for (const ScheduleSlot& slot : slots_between(when, now, now + kLookBack)) {
    if (slot.label > done_label)
      return slot;
  }
  return std::nullopt;
}

std::string slot_text(const ScheduleSlot& slot) {
  std::string text = slot.label;
  std::replace(text.begin(), text.end(), 'T', ' ');
  return text;
}

}  // namespace quillet
