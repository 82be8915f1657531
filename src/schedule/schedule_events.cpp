#include "schedule/schedule_events.h"

#include "platform/print_sink.h"

namespace quillet {

std::string schedule_line(const std::string& text) {
  return "[定时] " + text;
}

std::string entry_label(const ScheduleEntry& entry) {
  return entry.name + " (" + (entry.device.empty() ? "默认设备" : entry.device) + ")";
}

void PrintedScheduleEvents::started(const ScheduleEntry& entry, const ScheduleSlot& slot) {
  print(schedule_line("开始: " + entry_label(entry) + "，时段 " + slot_text(slot)));
}

void PrintedScheduleEvents::finished(const ScheduleEntry& entry, const std::string& summary) {
  print(schedule_line("完成: " + entry_label(entry) + "，" + summary));
}

void PrintedScheduleEvents::ended(const ScheduleEntry& entry, const std::string& reason) {
  print(schedule_line("中止: " + entry_label(entry) + "，" + reason));
}

void PrintedScheduleEvents::missed(const ScheduleEntry& entry, const ScheduleSlot& slot) {
  print(schedule_line("错过: " + entry_label(entry) + "，时段 " + slot_text(slot) +
                      " 已超过宽限时间 " + std::to_string(entry.grace_minutes) + " 分钟"));
}

void PrintedScheduleEvents::waiting(const ScheduleEntry& entry, const std::string& running) {
  print(schedule_line("排队: " + entry_label(entry) + "，等待 " + running + " 结束"));
}

}  // namespace quillet
