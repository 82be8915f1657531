// What each kind's launcher reads from the window's cards: the options a
// script of the kind is started with. The arena's reading settles its mode
// and logs why; a pipeline with the arena is refused when the arena's
// advanced choices do not validate.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

#include "platform/print_sink.h"
#include "scripts/arena/arena_kind.h"
#include "scripts/daily/daily_kinds.h"
#include "ui/main_window/arena_selection.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/ui_thread_call.h"

namespace quillet::ui {

namespace {

ScriptOptions with_arena(ScriptOptions options, const ArenaOptions& arena) {
  set_arena_options(options, arena);
  return options;
}

}  // namespace

std::optional<std::string> MainWindow::_password() const {
  // Passed on, never printed; an empty field is no password.
  const QString password = tow_password_input->text().trimmed();
  if (password.isEmpty())
    return std::nullopt;
  return password.toStdString();
}

ArenaOptions MainWindow::_arena_launch_options(bool advanced_mode) const {
  print(std::string("开始竞技场自动战斗（") + (advanced_mode ? "高阶" : "基础") + "模式）");
  const ArenaSelection selection = _arena_selection();
  const ArenaOptions settings = _get_arena_settings();
  if (advanced_mode) {
    if (selection.ninjas.empty() && selection.scripts.empty()) {
      print("警告：高阶模式未选择任何忍者或坐标脚本，将使用基础模式");
      advanced_mode = false;
    } else {
      if (!selection.ninjas.empty())
        print("已选择 " + std::to_string(selection.ninjas.size()) + " 个忍者");
      if (!selection.scripts.empty())
        print("已选择 " + std::to_string(selection.scripts.size()) + " 个坐标脚本");
    }
  }
  ArenaOptions options;
  if (advanced_mode) {
    options.stop_on_3_losses = advanced_stop_on_3_losses_checkbox->isChecked();
    switch (selection.operation_type) {
      case 1:
        options.enable_ultimates = true;
        options.selected_ninjas = selection.ninjas;
        break;
      case 2:
        options.selected_scripts = selection.scripts;
        break;
      default:
        // The advanced card's three-loss box still counts; no win limit.
        print("未选择操作类型，将使用基础模式");
        advanced_mode = false;
        break;
    }
  } else {
    options.stop_on_3_losses = basic_stop_on_3_losses_checkbox->isChecked();
    if (basic_win_stop_checkbox->isChecked())
      options.stop_on_wins = basic_win_count_combo->currentText().toInt();
  }
  options.advanced_mode = advanced_mode;
  options.beg_in_battle = settings.beg_in_battle;
  if (options.beg_in_battle) {
    options.beg_template = settings.beg_template;
    options.beg_only_without_first_turn = settings.beg_only_without_first_turn;
  }
  options.obito_ultimate = advanced_mode && settings.obito_ultimate;
  options.battle_mode = settings.battle_mode;
  options.max_matches = settings.max_matches;
  return options;
}

std::optional<ScriptOptions> MainWindow::_launch_options(const std::string& kind,
                                                         const ScriptOptions& preset) {
  ScriptOptions options = preset;
  if (kind == "arena")
    return with_arena(options, _arena_launch_options(preset.flag("advanced_mode")));
  if (kind == "bond_duel") {
    ArenaOptions arena;
    arena.stop_on_3_losses = basic_stop_on_3_losses_checkbox->isChecked();
    if (basic_win_stop_checkbox->isChecked())
      arena.stop_on_wins = basic_win_count_combo->currentText().toInt();  // 0 when not a number
    return with_arena(options, arena);
  }
  if (kind == "attack_defense") {
    const QVariant chosen = attack_strategy_combo->currentData();
    options.set("strategy", chosen.isValid() && !chosen.toString().isEmpty()
                                ? chosen.toString().toStdString()
                                : std::string("daily"));
    return with_arena(options, _get_arena_settings());
  }
  if (kind == "twin_trial" || kind == "peak_trial")
    return with_arena(options, _get_arena_settings());
  if (kind == "champion_trial") {
    ArenaOptions settings = _get_arena_settings();
    settings.selected_scripts.clear();
    // The champion's own target of complete battles replaces the arena's limit.
    const QVariant chosen = champion_max_matches_combo->currentData();
    settings.max_matches = chosen.isValid() ? chosen.toInt() : 0;
    return with_arena(options, settings);
  }
  if (kind == "seal_trial")
    return options.set("full_daily", seal_full_daily_checkbox->isChecked());
  if (kind == "yabiao" || kind == "ninja_talisman") {
    if (auto password = _password())
      options.set("tow_password", *password);
    return options;
  }
  if (kind == "sa")
    return options.set("country", sa_country_combo->currentText().toStdString());
  if (kind == "ninja_fragments")
    return options.set("force", force_sweep_checkbox->isChecked());
  if (kind == "hot_spring")
    return options.set("skip_ninja_selection", hot_spring_skip_ninja_checkbox->isChecked());
  if (kind == "daily_combination")
    return _pipeline_options(options);
  return options;
}

std::optional<ScriptOptions> MainWindow::_pipeline_options(ScriptOptions options) {
  const bool include_arena = options.flag("include_arena");
  if (include_arena && !_validate_arena_settings()) {
    print("错误：高阶模式配置验证失败，请先配置竞技场高阶模式后重试");
    return std::nullopt;
  }
  options.set("country", sa_country_combo->currentText().toStdString());
  options.set("force_sweep", force_sweep_checkbox->isChecked());
  // The arena stage runs hours later: it gets the choices made now, and the
  // validator judges those, not whatever the widgets show by then.
  const ArenaSelection selection = _arena_selection();
  if (include_arena)
    set_arena_options(options,
                      arena_stage_options(_get_arena_settings(), selection.operation_type));
  options.questions[kArenaValidatorQuestion] = [window = QPointer<QObject>(this), selection] {
    return ask_on_thread_of(window, [&selection] { return validate_arena_selection(selection); });
  };
  if (auto password = _password())
    options.set("tow_password", *password);
  return options;
}

}  // namespace quillet::ui
