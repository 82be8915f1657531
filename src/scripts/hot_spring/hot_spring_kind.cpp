#include "scripts/hot_spring/hot_spring_kind.h"

#include "scripts/hot_spring/hot_spring_screens.h"
#include "scripts/hot_spring/hot_spring_script.h"

namespace quillet {

ScriptKind hot_spring_kind() {
  ScriptKind kind;
  kind.id = "hot_spring";
  // Its pool is a screen only the user opens.
  kind.templates = hot_spring::hot_spring_templates();
  kind.watch = {"自动泡温泉", WatchProfile::menu_bounds(), {KindEntry::Kind::kManual}};
  kind.entries = {{"日常任务", "自动泡温泉"}};
  kind.options = {{"skip_ninja_selection", OptionType::kFlag, false}};
  kind.create = [](const std::string& device, const std::string& adb, const ScriptOptions& options,
                   const Runtime& runtime) {
    return as_script(std::make_shared<HotSpringScript>(
        device, adb, options.flag("skip_ninja_selection"), runtime));
  };
  return kind;
}

}  // namespace quillet
