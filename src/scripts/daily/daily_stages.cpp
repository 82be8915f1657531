#include "scripts/daily/daily_stages.h"

#include "scripts/arena/arena_kind.h"
#include "scripts/common/script_registry.h"

namespace quillet {

namespace {

// A stage built as a script of its kind from the registry.
DailyStageFactory stage_of(
    std::string kind,
    std::function<ScriptOptions(const DailyCombinationOptions&)> options_of = {}) {
  return [kind = std::move(kind), options_of = std::move(options_of)](
             const DailyCombinationOptions& o, const Runtime& runtime) {
    const ScriptOptions options = options_of ? options_of(o) : ScriptOptions{};
    if (!o.stage_wrapper)
      return create_script(kind, o.device_id, o.adb_path, options, runtime);
    return o.stage_wrapper(
        kind,
        [kind, o, options](const Runtime& watched) {
          return create_script(kind, o.device_id, o.adb_path, options, watched);
        },
        runtime);
  };
}

}  // namespace

DailyStageFactories default_daily_stages() {
  DailyStageFactories stages;
  stages.escort = stage_of("yabiao", [](const DailyCombinationOptions& o) {
    ScriptOptions options{{"count", std::string("2")}};
    if (o.tow_password)
      options.set("tow_password", *o.tow_password);
    return options;
  });
  stages.alliance = stage_of("alliance");
  stages.survival = stage_of("sa", [](const DailyCombinationOptions& o) {
    ScriptOptions options;
    if (o.country)
      options.set("country", *o.country);
    return options;
  });
  stages.fragments = stage_of("ninja_fragments", [](const DailyCombinationOptions& o) {
    ScriptOptions options{{"force", o.force_sweep}};
    if (o.sweep_record_path)
      options.set("record", *o.sweep_record_path);
    return options;
  });
  stages.arena = stage_of("arena", [](const DailyCombinationOptions& o) {
    ArenaOptions settings = o.arena_settings;
    settings.advanced_mode = true;
    ScriptOptions options;
    set_arena_options(options, settings);
    return options;
  });
  return stages;
}

std::shared_ptr<DailyCombinationScript> make_daily_combination(DailyCombinationOptions options,
                                                               Runtime runtime) {
  return std::make_shared<DailyCombinationScript>(
      std::move(options), std::move(runtime), default_daily_stages(),
      [](const DailyCombinationOptions& o, const Runtime& r) {
        return make_daily_group_screen(o.device_id, o.adb_path, r);
      });
}

}  // namespace quillet
