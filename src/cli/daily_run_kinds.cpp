#include "cli/daily_run_kinds.h"

#include "cli/dreamland_run_kind.h"
#include "cli/script_options.h"
#include "scripts/daily/daily_stages.h"
#include "scripts/daily/ninja_fragments_script.h"
#include "scripts/hot_spring/hot_spring_script.h"
#include "scripts/talisman/ninja_talisman_script.h"

namespace quillet::cli {

namespace {

// Takes a text setting out of the map.
std::optional<std::string> take_text(std::map<std::string, std::string>& settings,
                                     const std::string& key) {
  auto found = settings.find(key);
  if (found == settings.end())
    return std::nullopt;
  std::string value = found->second;
  settings.erase(found);
  return value;
}

// Takes a truth value (true/false/1/0) out of the map; false when absent.
bool take_daily_flag(std::map<std::string, std::string>& settings, const std::string& key,
                     std::string& error) {
  const auto text = take_text(settings, key);
  if (!text || *text == "false" || *text == "0")
    return false;
  if (*text == "true" || *text == "1")
    return true;
  error = "参数 " + key + " 的值无效: " + *text;
  return false;
}

template <typename Script>
std::shared_ptr<RunnableScript> runnable(std::shared_ptr<Script> script) {
  return std::make_shared<RunnableScript>(
      RunnableScript{[script] { script->start(); }, [script] { script->stop(); }});
}

std::shared_ptr<RunnableScript> ninja_fragments(const CliContext& c,
                                                std::map<std::string, std::string> settings,
                                                std::string& error) {
  const bool force = take_daily_flag(settings, "force", error);
  const auto record = take_text(settings, "record");
  if (error.empty() && !settings.empty())
    error = "未知参数: " + settings.begin()->first;
  if (!error.empty())
    return nullptr;
  return runnable(std::make_shared<NinjaFragmentsScript>(c.device_id.value_or(""), c.adb_path,
                                                         std::nullopt, force, record, c.runtime));
}

std::shared_ptr<RunnableScript> daily_combination(const CliContext& c,
                                                  std::map<std::string, std::string> settings,
                                                  std::string& error) {
  DailyCombinationOptions options;
  options.device_id = c.device_id.value_or("");
  options.adb_path = c.adb_path;
  options.include_arena = take_daily_flag(settings, "include_arena", error);
  options.include_yabiao = take_daily_flag(settings, "include_yabiao", error);
  options.skip_ninja_fragments = take_daily_flag(settings, "skip_ninja_fragments", error);
  options.force_sweep = take_daily_flag(settings, "force_sweep", error);
  options.country = take_text(settings, "country");
  options.tow_password = take_text(settings, "tow_password");
  options.sweep_record_path = take_text(settings, "record");
  if (!error.empty())
    return nullptr;
  // What is left are the arena stage's settings.
  auto arena = arena_options_from(settings, error);
  if (!arena)
    return nullptr;
  if (options.include_arena)
    options.arena_settings = *arena;
  return runnable(make_daily_combination(std::move(options), c.runtime));
}

std::shared_ptr<RunnableScript> hot_spring(const CliContext& c,
                                           std::map<std::string, std::string> settings,
                                           std::string& error) {
  const bool skip = take_daily_flag(settings, "skip_ninja_selection", error);
  if (error.empty() && !settings.empty())
    error = "未知参数: " + settings.begin()->first;
  if (!error.empty())
    return nullptr;
  return runnable(
      std::make_shared<HotSpringScript>(c.device_id.value_or(""), c.adb_path, skip, c.runtime));
}

std::shared_ptr<RunnableScript> ninja_talisman(const CliContext& c,
                                               std::map<std::string, std::string> settings,
                                               std::string& error) {
  const auto password = take_text(settings, "tow_password");
  if (!settings.empty()) {
    error = "未知参数: " + settings.begin()->first;
    return nullptr;
  }
  return runnable(std::make_shared<NinjaTalismanScript>(c.device_id.value_or(""), c.adb_path,
                                                        std::nullopt, password, c.runtime));
}

}  // namespace

const std::map<std::string, DailyKind>& daily_run_kinds() {
  static const std::map<std::string, DailyKind> table = {
      {"ninja_fragments", ninja_fragments}, {"daily_combination", daily_combination},
      {"hot_spring", hot_spring},           {"ninja_talisman", ninja_talisman},
      {"dreamland", make_dreamland_run},  // not a daily chore, but built the same way
  };
  return table;
}

}  // namespace quillet::cli
