#include "scripts/trials/trial_kinds.h"

#include "scripts/arena/arena_kind.h"
#include "scripts/trials/attack_defense_training_script.h"
#include "scripts/trials/bond_duel_script.h"
#include "scripts/trials/champion_trial_script.h"
#include "scripts/trials/peak_trial_script.h"
#include "scripts/trials/seal_trial_script.h"
#include "scripts/trials/twin_trial_script.h"

namespace quillet {

namespace {

constexpr const char* kRotating = "轮转活动";

// The arena settings map plus a trial's own options.
std::vector<OptionSchema> arena_schemas_and(std::vector<OptionSchema> own) {
  std::vector<OptionSchema> schemas = arena_option_schemas();
  schemas.insert(schemas.end(), own.begin(), own.end());
  return schemas;
}

// A trial fights; the lobby trials begin on a screen only the user opens.
WatchProfile trial_watch(const char* label, KindEntry::Kind entry) {
  return {label, WatchProfile::battle_bounds(), {entry}};
}

}  // namespace

ArenaOptions champion_arena_options(const ScriptOptions& options) {
  ArenaOptions arena = arena_options_of(options);
  arena.max_matches = 0;
  return arena;
}

ScriptKind bond_duel_kind() {
  ScriptKind kind;
  kind.id = "bond_duel";
  kind.watch = trial_watch("羁绊对决", KindEntry::Kind::kManual);
  kind.templates = bond_duel_templates();
  kind.entries = {{kRotating, "羁绊对决"}};
  kind.options = arena_option_schemas();
  kind.lines_before = [](const ScriptOptions& options) {
    std::vector<std::string> lines = {"开始羁绊对决",
                                      "请确保游戏分辨率为 1280×720，并已进入羁绊对决主界面"};
    const bool three_losses = options.flag("stop_on_3_losses");
    const int wins = options.number("stop_on_wins");
    if (three_losses)
      lines.push_back("停止条件：失败累计3场");
    if (wins > 0)
      lines.push_back("停止条件：胜利" + std::to_string(wins) + "场");
    if (!three_losses && wins <= 0)
      lines.push_back("停止条件：未设置（需手动停止）");
    return lines;
  };
  kind.lines_after = {"羁绊对决脚本已启动"};
  kind.create = [](const std::string& device, const std::string& adb, const ScriptOptions& options,
                   const Runtime& runtime) {
    return as_script(
        std::make_shared<BondDuelScript>(device, adb, arena_options_of(options), runtime));
  };
  return kind;
}

ScriptKind attack_defense_kind() {
  ScriptKind kind;
  kind.id = "attack_defense";
  kind.watch = trial_watch("攻防特训", KindEntry::Kind::kManual);
  kind.templates = attack_defense_templates();
  kind.entries = {{kRotating, "攻防特训"}};
  kind.options = arena_schemas_and({{"strategy",
                                     OptionType::kText,
                                     std::string("daily"),
                                     {"rewards", "daily", "default"},
                                     true}});
  kind.lines_before = [](const ScriptOptions& options) {
    return std::vector<std::string>{
        "开始攻防特训：" + attack_defense_strategy_name(options.text("strategy").value_or("")),
        "请确保已进入攻防特训主界面、分辨率 1280×720，并选择「先攻」阵营"};
  };
  kind.lines_after = {"攻防特训脚本已启动"};
  kind.create = [](const std::string& device, const std::string& adb, const ScriptOptions& options,
                   const Runtime& runtime) {
    return as_script(std::make_shared<AttackDefenseTrainingScript>(
        device, adb, arena_options_of(options), options.text("strategy").value_or(""), runtime));
  };
  return kind;
}

ScriptKind twin_trial_kind() {
  ScriptKind kind;
  kind.id = "twin_trial";
  kind.watch = trial_watch("双生试炼", KindEntry::Kind::kManual);
  kind.templates = twin_trial_templates();
  // The window plays the captain only.
  kind.entries = {{kRotating, "双生试炼", {{"role", std::string("captain")}}}};
  kind.options = arena_schemas_and(
      {{"role", OptionType::kText, std::string("captain"), {"captain", "member"}, true}});
  kind.lines_before = [](const ScriptOptions&) {
    return std::vector<std::string>{
        "开始双生试炼（队长模式）",
        "请确保已进入双生试炼主界面、分辨率 1280×720，且当前身份为队长"};
  };
  kind.lines_after = {"双生试炼脚本已启动"};
  kind.create = [](const std::string& device, const std::string& adb, const ScriptOptions& options,
                   const Runtime& runtime) {
    return as_script(std::make_shared<TwinTrialScript>(device, adb, arena_options_of(options),
                                                       options.text("role").value_or(""), runtime));
  };
  return kind;
}

ScriptKind peak_trial_kind() {
  ScriptKind kind;
  kind.id = "peak_trial";
  kind.watch = trial_watch("巅峰试炼", KindEntry::Kind::kManual);
  kind.templates = peak_trial_templates();
  kind.entries = {{kRotating, "巅峰试炼"}};
  kind.options = arena_option_schemas();
  kind.lines_before = [](const ScriptOptions&) {
    return std::vector<std::string>{"开始巅峰试炼", "请确保已进入巅峰试炼主界面、分辨率 1280×720"};
  };
  kind.lines_after = {"巅峰试炼脚本已启动"};
  kind.create = [](const std::string& device, const std::string& adb, const ScriptOptions& options,
                   const Runtime& runtime) {
    return as_script(
        std::make_shared<PeakTrialScript>(device, adb, arena_options_of(options), runtime));
  };
  return kind;
}

ScriptKind champion_trial_kind() {
  ScriptKind kind;
  kind.id = "champion_trial";
  kind.watch = trial_watch("冠军赛", KindEntry::Kind::kMainScreen);
  kind.templates = champion_trial_templates();
  kind.entries = {{kRotating, "冠军赛"}};
  kind.options = arena_option_schemas();
  kind.lines_before = [](const ScriptOptions& options) {
    const int count = options.number("max_matches");
    return std::vector<std::string>{
        "开始冠军赛：完整战斗场次 = " + (count == 0 ? std::string("不限") : std::to_string(count)),
        "请确保分辨率 1280×720；脚本会从主界面进入，或直接从冠军赛大厅开始"};
  };
  kind.lines_after = {"冠军赛脚本已启动"};
  kind.create = [](const std::string& device, const std::string& adb, const ScriptOptions& options,
                   const Runtime& runtime) {
    return as_script(std::make_shared<ChampionTrialScript>(
        device, adb, options.number("max_matches"), champion_arena_options(options), runtime));
  };
  return kind;
}

ScriptKind seal_trial_kind() {
  ScriptKind kind;
  kind.id = "seal_trial";
  kind.watch = trial_watch("封印试炼", KindEntry::Kind::kMainScreen);
  kind.templates = seal_trial_templates();
  kind.entries = {{kRotating, "封印试炼"}};
  kind.options = {{"full_daily", OptionType::kFlag, false}};
  kind.lines_before = [](const ScriptOptions& options) {
    std::vector<std::string> lines = {"开始封印试炼"};
    if (options.flag("full_daily"))
      lines.push_back("启用封印试炼日活拿满模式：5场战斗，至少2胜");
    return lines;
  };
  kind.lines_after = {"封印试炼脚本已启动"};
  kind.create = [](const std::string& device, const std::string& adb, const ScriptOptions& options,
                   const Runtime& runtime) {
    return as_script(
        std::make_shared<SealTrialScript>(device, adb, options.flag("full_daily"), runtime));
  };
  return kind;
}

}  // namespace quillet
