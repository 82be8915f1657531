#include "scripts/daily/daily_kinds.h"

#include "scripts/arena/arena_kind.h"
#include "scripts/daily/alliance_script.h"
#include "scripts/daily/daily_screen.h"
#include "scripts/daily/daily_stages.h"
#include "scripts/daily/ninja_fragments_script.h"
#include "scripts/daily/sa_script.h"
#include "scripts/daily/yabiao_script.h"

namespace quillet {

namespace {

constexpr const char* kDaily = "日常任务";
constexpr const char* kPipelines = "日常组合技";

// The chores begin on the game's main screen.
WatchProfile chore_watch(const char* label) {
  return {label, WatchProfile::menu_bounds(), {KindEntry::Kind::kMainScreen}};
}

ScriptOptions stages(bool include_arena, bool include_yabiao, bool skip_ninja_fragments) {
  return {{"include_arena", include_arena},
          {"include_yabiao", include_yabiao},
          {"skip_ninja_fragments", skip_ninja_fragments}};
}

}  // namespace

ScriptKind alliance_kind() {
  ScriptKind kind;
  kind.id = "alliance";
  kind.watch = chore_watch("联军试炼");
  kind.templates = alliance_templates();
  kind.entries = {{kDaily, "联军试炼"}};
  kind.create = [](const std::string& device, const std::string& adb, const ScriptOptions&,
                   const Runtime& runtime) {
    return as_script(std::make_shared<AllianceScript>(device, adb, std::nullopt, runtime));
  };
  return kind;
}

ScriptKind yabiao_kind() {
  ScriptKind kind;
  kind.id = "yabiao";
  kind.watch = chore_watch("押镖");
  kind.templates = yabiao_templates();
  kind.entries = {{kDaily, "押镖", {{"count", std::string("1")}}},
                  {kDaily, "押镖×2", {{"count", std::string("2")}}}};
  kind.options = {{"count", OptionType::kText, std::string("1"), {"1", "2"}},
                  {"tow_password", OptionType::kText}};
  kind.create = [](const std::string& device, const std::string& adb, const ScriptOptions& options,
                   const Runtime& runtime) {
    // The password is passed on, never printed.
    return as_script(std::make_shared<YabiaoScript>(device, adb, std::nullopt,
                                                    options.text("tow_password"),
                                                    options.text("count") == "2", runtime));
  };
  return kind;
}

ScriptKind sa_kind() {
  ScriptKind kind;
  kind.id = "sa";
  kind.watch = chore_watch("生存探险");
  kind.templates = sa_templates();
  kind.entries = {{kDaily, "生存探险"}};
  kind.options = {{"country", OptionType::kText}};
  kind.create = [](const std::string& device, const std::string& adb, const ScriptOptions& options,
                   const Runtime& runtime) {
    return as_script(std::make_shared<SaScript>(device, adb, options.text("country"), runtime));
  };
  return kind;
}

ScriptKind ninja_fragments_kind() {
  ScriptKind kind;
  kind.id = "ninja_fragments";
  kind.watch = chore_watch("忍者碎片扫荡");
  kind.templates = ninja_fragments_templates();
  kind.entries = {{kDaily, "一键扫荡忍者碎片"}};
  kind.options = {{"force", OptionType::kFlag, false}, {"record", OptionType::kText}};
  kind.create = [](const std::string& device, const std::string& adb, const ScriptOptions& options,
                   const Runtime& runtime) {
    return as_script(std::make_shared<NinjaFragmentsScript>(
        device, adb, std::nullopt, options.flag("force"), options.text("record"), runtime));
  };
  return kind;
}

DailyCombinationOptions daily_combination_options_of(const std::string& device,
                                                     const std::string& adb_path,
                                                     const ScriptOptions& options) {
  DailyCombinationOptions o;
  o.device_id = device;
  o.adb_path = adb_path;
  o.include_arena = options.flag("include_arena");
  o.include_yabiao = options.flag("include_yabiao");
  o.skip_ninja_fragments = options.flag("skip_ninja_fragments");
  o.force_sweep = options.flag("force_sweep");
  o.country = options.text("country");
  o.tow_password = options.text("tow_password");
  o.sweep_record_path = options.text("record");
  if (o.include_arena)
    o.arena_settings = arena_options_of(options);
  auto validator = options.questions.find(kArenaValidatorQuestion);
  if (validator != options.questions.end())
    o.arena_validator = validator->second;
  o.stage_wrapper = options.stage_wrapper;
  return o;
}

ScriptKind daily_combination_kind() {
  ScriptKind kind;
  kind.id = "daily_combination";
  kind.watch = chore_watch("日常组合技");
  kind.watch.watched_by_stages = true;
  // The stages are scripts of the chores' kinds and the arena; between them
  // the pipeline looks at the main screen and walks to the arena itself.
  for (TemplateUses stage :
       {yabiao_templates(), alliance_templates(), sa_templates(), ninja_fragments_templates(),
        arena_templates(), daily_group_screen_templates()})
    append_uses(kind.templates, stage);
  kind.entries = {
      {kPipelines, "联军试炼→生存探险→忍者碎片扫荡", stages(false, false, false)},
      {kPipelines, "联军试炼→生存探险→竞技场", stages(true, false, true)},
      {kPipelines, "联军试炼→生存探险→忍者碎片扫荡→竞技场", stages(true, false, false)},
      {kPipelines, "押镖×2→联军试炼→生存探险→忍者碎片扫荡→竞技场", stages(true, true, false)},
  };
  kind.options = {{"include_arena", OptionType::kFlag, false},
                  {"include_yabiao", OptionType::kFlag, false},
                  {"skip_ninja_fragments", OptionType::kFlag, false},
                  {"force_sweep", OptionType::kFlag, false},
                  {"country", OptionType::kText},
                  {"tow_password", OptionType::kText},
                  {"record", OptionType::kText}};
  // The rest are the arena stage's settings.
  const auto& arena = arena_option_schemas();
  kind.options.insert(kind.options.end(), arena.begin(), arena.end());
  kind.create = [](const std::string& device, const std::string& adb, const ScriptOptions& options,
                   const Runtime& runtime) {
    return as_script(
        make_daily_combination(daily_combination_options_of(device, adb, options), runtime));
  };
  return kind;
}

}  // namespace quillet
