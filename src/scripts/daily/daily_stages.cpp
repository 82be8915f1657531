#include "scripts/daily/daily_stages.h"

#include "scripts/arena/arena_script.h"
#include "scripts/daily/alliance_script.h"
#include "scripts/daily/ninja_fragments_script.h"
#include "scripts/daily/sa_script.h"
#include "scripts/daily/yabiao_script.h"

namespace quillet {

DailyStageFactories default_daily_stages() {
  DailyStageFactories stages;
  // The escort and the survival adventure count as running while their
  // coordinate-script executor does.
  stages.escort = [](const DailyCombinationOptions& o, const Runtime& runtime) {
    return as_stage(std::make_shared<YabiaoScript>(o.device_id, o.adb_path, std::nullopt,
                                                   o.tow_password, true, runtime),
                    [](const YabiaoScript& s) { return s.running(); });
  };
  stages.alliance = [](const DailyCombinationOptions& o, const Runtime& runtime) {
    return as_stage(
        std::make_shared<AllianceScript>(o.device_id, o.adb_path, std::nullopt, runtime));
  };
  stages.survival = [](const DailyCombinationOptions& o, const Runtime& runtime) {
    return as_stage(std::make_shared<SaScript>(o.device_id, o.adb_path, o.country, runtime),
                    [](const SaScript& s) { return s.running(); });
  };
  stages.fragments = [](const DailyCombinationOptions& o, const Runtime& runtime) {
    return as_stage(std::make_shared<NinjaFragmentsScript>(
        o.device_id, o.adb_path, std::nullopt, o.force_sweep, o.sweep_record_path, runtime));
  };
  stages.arena = [](const DailyCombinationOptions& o, const Runtime& runtime) {
    ArenaOptions settings = o.arena_settings;
    settings.advanced_mode = true;
    return as_stage(std::make_shared<ArenaScript>(o.device_id, o.adb_path, settings, runtime));
  };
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
