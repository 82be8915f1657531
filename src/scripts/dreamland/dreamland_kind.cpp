#include "scripts/dreamland/dreamland_kind.h"

#include "scripts/dreamland/dreamland_script.h"

namespace quillet {

ScriptKind dreamland_kind() {
  ScriptKind kind;
  kind.id = "dreamland";
  // Its map is a screen only the user opens.
  kind.templates = dreamland_templates();
  kind.watch = {"幻境探险", WatchProfile::battle_bounds(), {KindEntry::Kind::kManual}};
  kind.entries = {{"轮转活动", "幻境探险"}};
  kind.lines_before = [](const ScriptOptions&) { return std::vector<std::string>{"开始幻境探险"}; };
  kind.lines_after = {"幻境探险脚本已启动"};
  kind.create = [](const std::string& device, const std::string& adb, const ScriptOptions&,
                   const Runtime& runtime) {
    return as_script(std::make_shared<DreamlandScript>(device, adb, runtime));
  };
  return kind;
}

}  // namespace quillet
