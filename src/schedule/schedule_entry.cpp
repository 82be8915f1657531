#include "schedule/schedule_entry.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "scripts/common/script_options.h"
#include "scripts/common/script_registry.h"
#include "scripts/daily/sweep_record.h"

namespace quillet {

using nlohmann::json;

namespace {

// Why one entry is refused; caught per entry, so the others are kept.
class EntryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr std::array<const char*, 7> kWeekdayKeys = {"sun", "mon", "tue", "wed",
                                                     "thu", "fri", "sat"};
constexpr std::array<const char*, 7> kWeekdayNames = {"周日", "周一", "周二", "周三",
                                                      "周四", "周五", "周六"};
constexpr int kMinutesPerDay = 24 * 60;
constexpr int kLongestGraceMinutes = 7 * kMinutesPerDay;

std::string text_at(const json& entry, const char* key, const std::string& fallback) {
  auto found = entry.find(key);
  if (found == entry.end() || found->is_null())
    return fallback;
  if (!found->is_string())
    throw EntryError(std::string(key) + " 应为文本");
  return found->get<std::string>();
}

// A whole number within [low, high]; `fallback` when missing.
int whole_at(const json& entry, const char* key, int fallback, int low, int high) {
  auto found = entry.find(key);
  if (found == entry.end() || found->is_null())
    return fallback;
  if (!found->is_number_integer() && !found->is_number_unsigned())
    throw EntryError(std::string(key) + " 应为整数: " + found->dump());
  const long long number = found->is_number_unsigned()
                               ? static_cast<long long>(std::min<unsigned long long>(
                                     found->get<unsigned long long>(), 1ULL << 40))
                               : found->get<long long>();
  if (number < low || number > high)
    throw EntryError(std::string(key) + " 超出范围 (" + std::to_string(low) + "-" +
                     std::to_string(high) + "): " + found->dump());
  return static_cast<int>(number);
}

// "HH:MM", two digits each, 00:00 to 23:59.
int minute_of_day_from(const std::string& text) {
  const bool shaped =
      text.size() == 5 && text[2] == ':' &&
      std::all_of(text.begin(), text.end(),
                  [](char c) { return c == ':' || std::isdigit(static_cast<unsigned char>(c)); }) &&
      text.find(':') == 2 && text.rfind(':') == 2;
  if (shaped) {
    const int hours = std::stoi(text.substr(0, 2));
    const int minutes = std::stoi(text.substr(3, 2));
    if (hours < 24 && minutes < 60)
      return hours * 60 + minutes;
  }
  throw EntryError("时间无效 (应为 HH:MM): " + text);
}

std::set<int> weekdays_from(const json& entry) {
  auto found = entry.find("weekdays");
  if (found == entry.end() || found->is_null())
    return {};
  if (!found->is_array() || found->empty())
    throw EntryError("weekdays 应为星期的列表 (mon … sun)");
  std::set<int> days;
  for (const json& day : *found) {
    const std::string key = day.is_string() ? day.get<std::string>() : day.dump();
    auto at = std::find(kWeekdayKeys.begin(), kWeekdayKeys.end(), key);
    if (at == kWeekdayKeys.end())
      throw EntryError("星期无效: " + key + " (应为 mon、tue、wed、thu、fri、sat、sun)");
    days.insert(static_cast<int>(at - kWeekdayKeys.begin()));
  }
  return days;
}

ScheduleWhen when_from(const json& entry) {
  ScheduleWhen when;
  const bool has_time = entry.contains("time");
  auto game_day = entry.find("game_day_start");
  when.game_day_start = game_day != entry.end() && game_day->is_boolean() && game_day->get<bool>();
  if (game_day != entry.end() && !game_day->is_boolean())
    throw EntryError("game_day_start 应为 true 或 false");
  if (when.game_day_start == has_time)
    throw EntryError(has_time ? "time 与 game_day_start 只能选一个"
                              : "缺少时间 (time 或 game_day_start)");
  if (has_time)
    when.minute_of_day = minute_of_day_from(text_at(entry, "time", ""));
  else
    when.offset_minutes = whole_at(entry, "offset_minutes", 0, 0, kMinutesPerDay - 1);
  when.weekdays = weekdays_from(entry);
  return when;
}

// An option's value as the command line would give it.
std::string option_text(const std::string& key, const json& value) {
  if (value.is_string())
    return value.get<std::string>();
  if (value.is_boolean())
    return value.get<bool>() ? "true" : "false";
  if (value.is_number_integer() || value.is_number_unsigned())
    return value.dump();
  if (value.is_array() &&
      std::all_of(value.begin(), value.end(), [](const json& item) { return item.is_string(); })) {
    std::string joined;
    for (const json& item : value)
      joined += (joined.empty() ? "" : ",") + item.get<std::string>();
    return joined;
  }
  throw EntryError("参数 " + key + " 的值无效: " + value.dump());
}

// The options under the kind's schema, judged as `quillet-cli run` judges them.
std::map<std::string, std::string> options_from(const json& entry, const ScriptKind& kind) {
  auto found = entry.find("options");
  if (found == entry.end() || found->is_null())
    return {};
  if (!found->is_object())
    throw EntryError("options 应为对象");
  std::map<std::string, std::string> texts;
  for (auto item = found->begin(); item != found->end(); ++item)
    texts[item.key()] = option_text(item.key(), item.value());
  std::string error;
  if (!options_from_text(kind.options, texts, error))
    throw EntryError(error);
  return texts;
}

// A device serial: what `adb devices` lists (letters, digits, ".:-_").
bool is_serial_text(const std::string& text) {
  return text.size() <= 128 && std::all_of(text.begin(), text.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == ':' || c == '-' ||
                  c == '_';
         });
}

ScheduleEntry entry_from(const json& value, std::string& label) {
  if (!value.is_object())
    throw EntryError("应为对象");
  ScheduleEntry entry;
  const std::string name = text_at(value, "name", "");
  if (!name.empty())
    label = name;
  entry.kind = text_at(value, "kind", "");
  const ScriptKind* kind = find_script_kind(entry.kind);
  if (!kind)
    throw EntryError(entry.kind.empty() ? "缺少脚本类型 (kind)" : "未知脚本类型: " + entry.kind);
  entry.name = name.empty() ? entry.kind : name;
  if (name.empty())
    label += " (" + entry.kind + ")";
  entry.device = text_at(value, "device", "");
  if (!is_serial_text(entry.device))
    throw EntryError("设备序列号无效: " + entry.device);
  entry.when = when_from(value);
  entry.options = options_from(value, *kind);
  auto enabled = value.find("enabled");
  if (enabled != value.end() && !enabled->is_boolean())
    throw EntryError("enabled 应为 true 或 false");
  entry.enabled = enabled == value.end() || enabled->get<bool>();
  entry.grace_minutes =
      whole_at(value, "grace_minutes", kDefaultGraceMinutes, 0, kLongestGraceMinutes);
  return entry;
}

}  // namespace

int ScheduleWhen::minutes_after_midnight() const {
  return game_day_start ? kGameDayStartHour * 60 + offset_minutes : minute_of_day;
}

bool ScheduleWhen::operator==(const ScheduleWhen& o) const {
  return game_day_start == o.game_day_start && minute_of_day == o.minute_of_day &&
         offset_minutes == o.offset_minutes && weekdays == o.weekdays;
}

bool ScheduleEntry::operator==(const ScheduleEntry& o) const {
  return name == o.name && kind == o.kind && device == o.device && options == o.options &&
         when == o.when && enabled == o.enabled && grace_minutes == o.grace_minutes;
}

ScheduleReading schedule_from_json(const json& value) {
  ScheduleReading reading;
  if (value.is_null())
    return reading;
  if (!value.is_array()) {
    reading.refused.push_back("定时任务应为列表，实际为 " + std::string(value.type_name()));
    return reading;
  }
  for (size_t i = 0; i < value.size(); ++i) {
    std::string label = "第" + std::to_string(i + 1) + "项";
    try {
      reading.entries.push_back(entry_from(value[i], label));
    } catch (const EntryError& refused) {
      reading.refused.push_back("定时任务 " + label + ": " + refused.what());
    }
  }
  return reading;
}

nlohmann::ordered_json schedule_to_json(const std::vector<ScheduleEntry>& entries) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const ScheduleEntry& entry : entries) {
    nlohmann::ordered_json item;
    item["name"] = entry.name;
    item["kind"] = entry.kind;
    item["device"] = entry.device;
    if (entry.when.game_day_start) {
      item["game_day_start"] = true;
      item["offset_minutes"] = entry.when.offset_minutes;
    } else {
      item["time"] = clock_text(entry.when.minute_of_day);
    }
    if (!entry.when.weekdays.empty()) {
      item["weekdays"] = nlohmann::ordered_json::array();
      for (int day : entry.when.weekdays)
        item["weekdays"].push_back(kWeekdayKeys[static_cast<size_t>(day)]);
    }
    item["options"] = nlohmann::ordered_json::object();
    for (const auto& [key, text] : entry.options)
      item["options"][key] = text;
    item["enabled"] = entry.enabled;
    item["grace_minutes"] = entry.grace_minutes;
    out.push_back(std::move(item));
  }
  return out;
}

std::string clock_text(int minute_of_day) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d", (minute_of_day / 60) % 100, minute_of_day % 60);
  return buffer;
}

std::string when_text(const ScheduleWhen& when) {
  std::string days;
  // Monday first, as the week is read.
  for (int day : {1, 2, 3, 4, 5, 6, 0}) {
    if (when.weekdays.count(day))
      days += (days.empty() ? "" : "、") + std::string(kWeekdayNames[static_cast<size_t>(day)]);
  }
  if (days.empty())
    days = "每天";
  if (when.game_day_start)
    return days + " 游戏日开始 (" + clock_text(kGameDayStartHour * 60) + ") 后 " +
           std::to_string(when.offset_minutes) + " 分钟";
  return days + " " + clock_text(when.minute_of_day);
}

}  // namespace quillet
