#include "scripts/talisman/talisman_kind.h"

#include "scripts/talisman/ninja_talisman_script.h"

namespace quillet {

ScriptKind ninja_talisman_kind() {
  ScriptKind kind;
  kind.id = "ninja_talisman";
  kind.templates = ninja_talisman_templates();
  kind.watch = {"忍符许愿", WatchProfile::menu_bounds(), {KindEntry::Kind::kMainScreen}};
  kind.entries = {{"日常任务", "忍符许愿"}};
  kind.options = {{"tow_password", OptionType::kText}};
  kind.create = [](const std::string& device, const std::string& adb, const ScriptOptions& options,
                   const Runtime& runtime) {
    // The password is passed on, never printed.
    return as_script(std::make_shared<NinjaTalismanScript>(device, adb, std::nullopt,
                                                           options.text("tow_password"), runtime));
  };
  return kind;
}

}  // namespace quillet
