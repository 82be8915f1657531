#include <fstream>
#include <memory>
#include <sstream>

#include "cli/cli_context.h"
#include "cli/script_options.h"
#include "cli/stop_after.h"
#include "cli/watchdog_options.h"
#include "config/config_codec.h"
#include "platform/interrupt_watcher.h"
#include "platform/print_sink.h"
#include "schedule/schedule_events.h"
#include "schedule/schedule_runner.h"
#include "schedule/watched_runs.h"
#include "utils/bounded_json.h"
#include "utils/resource_path.h"

namespace quillet::cli {

namespace {

// The file's object; nothing (with its line printed) when it cannot be read.
std::optional<nlohmann::json> read_timetable_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    print(schedule_line("无法读取定时任务文件: " + path));
    return std::nullopt;
  }
  std::stringstream text;
  text << file.rdbuf();
  try {
    auto parsed = parse_bounded_json(text.str());
    if (parsed.is_object())
      return parsed;
    print(schedule_line("定时任务文件的内容不是 JSON 对象: " + path));
  } catch (const std::exception& failure) {
    print(schedule_line("定时任务文件不是有效的 JSON: " + std::string(failure.what())));
  }
  return std::nullopt;
}

// "schedule [FILE] [stop_after=SECONDS]": the timetable of FILE (else
// config.json) in the foreground until Ctrl-C, or until its time is up.
int schedule(CliContext& context, const std::vector<std::string>& args) {
  std::optional<std::string> path;
  std::vector<std::string> keys;
  for (const std::string& arg : args) {
    if (arg.find('=') != std::string::npos)
      keys.push_back(arg);
    else if (!path)
      path = arg;
    else
      return usage_error("用法: schedule [FILE] [stop_after=SECONDS]");
  }
  std::string error;
  auto settings = parse_key_values(keys, error);
  if (!settings)
    return usage_error(error);
  const auto stop_after = take_stop_after(*settings, error);
  if (!error.empty())
    return usage_error(error);
  if (!settings->empty())
    return usage_error("未知参数: " + settings->begin()->first);
  const std::string file_path = path.value_or(config_file());
  const auto file = read_timetable_file(file_path);
  if (!file)
    return 2;
  auto found = file->find("schedule");
  const ScheduleReading reading =
      schedule_from_json(found == file->end() ? nlohmann::json() : *found);
  for (const std::string& refused : reading.refused)
    print(schedule_line(refused));
  if (reading.entries.empty()) {
    print(schedule_line("没有可运行的定时任务: " + file_path));
    return 2;
  }

  // The watchdog as config.json sets it, with the game's identity of the
  // file that holds the timetable.
  std::map<std::string, std::string> no_keys;
  auto watchdog = take_watchdog_settings(context, no_keys, error);
  const bool watched = json_truth(file->value("watchdog", nlohmann::json(true)));
  if (watchdog)
    watchdog->game = stored_game_identity(file_path);
  if (!watched)
    watchdog.reset();
  const Runtime runtime = context.runtime;
  auto make = watched_runs(
      context.adb_path, context.device_id.value_or(""),
      [runtime](const std::string&) { return runtime; }, watchdog);

  PrintedScheduleEvents events;
  auto runner =
      std::make_shared<ScheduleRunner>(reading.entries, context.runtime.clock, make, events);
  print(schedule_line("已加载 " + std::to_string(reading.entries.size()) + " 项定时任务"));
  for (const ScheduleEntryState& state : runner->states()) {
    const std::string next = state.next ? "下次 " + slot_text(*state.next) : "未启用";
    print(
        schedule_line(entry_label(state.entry) + ": " + when_text(state.entry.when) + "，" + next));
  }
  InterruptWatcher watcher([runner] {
    print("收到中断，正在停止定时任务...");
    runner->stop();
  });
  {
    // Weakly: on a virtual clock the call may outlive the runner.
    StopAfter timer(*context.runtime.clock, stop_after,
                    [weak = std::weak_ptr<ScheduleRunner>(runner)] {
                      if (auto running = weak.lock())
                        running->stop();
                    });
    runner->run();
  }
  print(schedule_line("定时任务已停止"));
  return watcher.interrupted() ? 130 : 0;
}

}  // namespace

void add_schedule_command(std::map<std::string, CliCommand>& table) {
  table["schedule"] = schedule;
}

}  // namespace quillet::cli
