#include "scripts/arena/arena_kind.h"

#include "scripts/arena/arena_script.h"
#include "scripts/daily/daily_screen.h"

namespace quillet {

const std::vector<OptionSchema>& arena_option_schemas() {
  static const std::vector<OptionSchema> schemas = {
      {"advanced_mode", OptionType::kFlag, false},
      {"selected_ninjas", OptionType::kList, std::vector<std::string>{}},
      {"stop_on_3_losses", OptionType::kFlag, false},
      {"stop_on_wins", OptionType::kNumber, 0},
      {"enable_ultimates", OptionType::kFlag, false},
      {"selected_scripts", OptionType::kList, std::vector<std::string>{}},
      {"beg_in_battle", OptionType::kFlag, false},
      {"beg_template", OptionType::kText, std::nullopt, {}, false, true},
      {"beg_only_without_first_turn", OptionType::kFlag, false},
      {"obito_ultimate", OptionType::kFlag, false},
      // The arena itself turns an unknown mode into "rank".
      {"battle_mode", OptionType::kText, std::string("rank"), {"rank", "entertainment"}, true},
      {"max_matches", OptionType::kNumber, 0},
  };
  return schemas;
}

ArenaOptions arena_options_of(const ScriptOptions& options) {
  ArenaOptions arena;
  arena.advanced_mode = options.flag("advanced_mode");
  arena.selected_ninjas = options.list("selected_ninjas");
  arena.stop_on_3_losses = options.flag("stop_on_3_losses");
  arena.stop_on_wins = options.number("stop_on_wins");
  arena.enable_ultimates = options.flag("enable_ultimates");
  arena.selected_scripts = options.list("selected_scripts");
  arena.beg_in_battle = options.flag("beg_in_battle");
  arena.beg_template = options.text("beg_template");
  arena.beg_only_without_first_turn = options.flag("beg_only_without_first_turn");
  arena.obito_ultimate = options.flag("obito_ultimate");
  arena.battle_mode = options.text("battle_mode").value_or(arena.battle_mode);
  arena.max_matches = options.number("max_matches");
  return arena;
}

void set_arena_options(ScriptOptions& options, const ArenaOptions& arena) {
  options.set("advanced_mode", arena.advanced_mode)
      .set("selected_ninjas", arena.selected_ninjas)
      .set("stop_on_3_losses", arena.stop_on_3_losses)
      .set("stop_on_wins", arena.stop_on_wins)
      .set("enable_ultimates", arena.enable_ultimates)
      .set("selected_scripts", arena.selected_scripts)
      .set("beg_in_battle", arena.beg_in_battle)
      .set("beg_only_without_first_turn", arena.beg_only_without_first_turn)
      .set("obito_ultimate", arena.obito_ultimate)
      .set("battle_mode", arena.battle_mode)
      .set("max_matches", arena.max_matches);
  if (arena.beg_template)
    options.set("beg_template", *arena.beg_template);
}

bool navigate_to_arena(const std::string& adb_path, const std::optional<std::string>& device_id,
                       const Runtime& runtime, const std::atomic<bool>& running) {
  return make_daily_group_screen(device_id.value_or(""), adb_path, runtime)
      ->navigate_to_arena(running);
}

ScriptKind arena_kind() {
  ScriptKind kind;
  kind.id = "arena";
  // After a relaunch the arena is reached through the daily-group menu.
  kind.watch = {
      "竞技场", WatchProfile::battle_bounds(), {KindEntry::Kind::kNavigated, navigate_to_arena}};
  kind.templates = arena_templates();
  append_uses(kind.templates, daily_group_screen_templates());
  kind.entries = {{"竞技场功能", "基础自动挂机", {{"advanced_mode", false}}},
                  {"竞技场功能", "高阶自定义挂机", {{"advanced_mode", true}}}};
  kind.options = arena_option_schemas();
  // The opening line and the mode's warnings come from the window's reading
  // of its two arena cards, which settles the mode first.
  kind.lines_after = {"竞技场自动战斗脚本已启动"};
  kind.create = [](const std::string& device, const std::string& adb, const ScriptOptions& options,
                   const Runtime& runtime) {
    return as_script(
        std::make_shared<ArenaScript>(device, adb, arena_options_of(options), runtime));
  };
  return kind;
}

}  // namespace quillet
