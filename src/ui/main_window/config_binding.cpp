// config.json and the widgets: loading into them, saving from them, and the
// selection lists of the advanced arena card.
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QToolButton>
#include <memory>
#include <vector>

#include "adb/capture_method.h"
#include "config/config_store.h"
#include "platform/print_sink.h"
#include "ui/main_window/executable_filter.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/selection_sources.h"
#include "utils/resource_path.h"

namespace quillet::ui {

namespace {

void select_text(QComboBox* box, const std::string& text) {
  const int index = box->findText(QString::fromStdString(text));
  if (index >= 0)
    box->setCurrentIndex(index);
}

template <typename T>
void select_value(QComboBox* box, const T& value) {
  const QVariant wanted = [&] {
    if constexpr (std::is_same_v<T, std::string>) {
      return QVariant(QString::fromStdString(value));
    } else {
      return QVariant(value);
    }
  }();
  const int index = box->findData(wanted);
  if (index >= 0)
    box->setCurrentIndex(index);
}

void fill(QListWidget* list, const std::vector<ListEntry>& entries) {
  for (const ListEntry& entry : entries) {
    auto* item = new QListWidgetItem(entry.text, list);
    item->setData(Qt::UserRole, entry.value);
  }
}

// "添加 →": the first selected entry replaces whatever was chosen.
bool copy_first_selected(QListWidget* available, QListWidget* chosen) {
  const auto selected = available->selectedItems();
  if (selected.isEmpty())
    return false;
  chosen->clear();
  auto* copy = new QListWidgetItem(selected.first()->text(), chosen);
  copy->setData(Qt::UserRole, selected.first()->data(Qt::UserRole));
  return true;
}

int remove_selected(QListWidget* chosen) {
  const auto selected = chosen->selectedItems();
  for (QListWidgetItem* item : selected)
    delete chosen->takeItem(chosen->row(item));
  return selected.size();
}

}  // namespace

AppConfig MainWindow::config_from_widgets() const {
  AppConfig config;
  config.adb_path = adb_path_input->text().toStdString();
  config.tow_password = tow_password_input->text().toStdString();
  config.startup_animation = startup_toggle->isChecked();
  config.sa_country = sa_country_combo->currentText().toStdString();
  config.hot_spring_skip_ninja_selection = hot_spring_skip_ninja_checkbox->isChecked();
  config.flip_adventure_difficulty = flip_adventure_difficulty_combo->currentText().toStdString();
  config.haijiao_mode = haijiao_mode_combo->currentText().toStdString();
  config.haijiao_5x_event = haijiao_5x_combo->currentData().toString().toStdString();
  config.haijiao_6x_event = haijiao_6x_combo->currentData().toString().toStdString();
  config.obito_ultimate = obito_ultimate_checkbox->isChecked();
  config.haijiao_purchase_reset = haijiao_purchase_reset_combo->currentData().toInt();
  config.haijiao_scholar_setting = haijiao_scholar_reset_combo->currentData().toInt();
  config.timer_shutdown_seconds = timer_shutdown_combo->currentData().toInt();
  const QVariant mode = arena_match_mode_combo->currentData();
  config.arena_battle_mode = mode.isValid() ? mode.toString().toStdString() : "rank";
  config.arena_max_matches = arena_max_matches_combo->currentData().toInt();
  config.champion_max_matches = champion_max_matches_combo->currentData().toInt();
  const QVariant strategy = attack_strategy_combo->currentData();
  config.attack_strategy = strategy.isValid() ? strategy.toString().toStdString() : "daily";
  config.capture_png_only = capture_png_only_;
  return config;
}

void MainWindow::load_config() {
  AppConfig config = config_from_widgets();
  loading_config_ = true;
  std::vector<std::unique_ptr<QSignalBlocker>> quiet;
  for (QComboBox* box :
       {sa_country_combo, flip_adventure_difficulty_combo, haijiao_mode_combo, haijiao_5x_combo,
        haijiao_6x_combo, haijiao_purchase_reset_combo, haijiao_scholar_reset_combo,
        timer_shutdown_combo, arena_match_mode_combo, arena_max_matches_combo,
        attack_strategy_combo, champion_max_matches_combo}) {
    quiet.push_back(std::make_unique<QSignalBlocker>(box));
  }
  const ConfigLoadStatus status =
      load_config_file(services_.config_path, *services_.secrets, config);
  if (status != ConfigLoadStatus::kMissing) {
    {
      const QSignalBlocker toggle(startup_toggle);
      startup_toggle->setChecked(config.startup_animation);
      update_startup_toggle_text();
    }
    adb_path_input->setText(QString::fromStdString(config.adb_path));
    tow_password_input->setText(QString::fromStdString(config.tow_password));
    select_text(sa_country_combo, config.sa_country);
    hot_spring_skip_ninja_checkbox->setChecked(config.hot_spring_skip_ninja_selection);
    select_text(flip_adventure_difficulty_combo, config.flip_adventure_difficulty);
    select_text(haijiao_mode_combo, config.haijiao_mode);
    select_value(haijiao_5x_combo, config.haijiao_5x_event);
    select_value(haijiao_6x_combo, config.haijiao_6x_event);
    obito_ultimate_checkbox->setChecked(config.obito_ultimate);
    select_value(haijiao_purchase_reset_combo, config.haijiao_purchase_reset);
    select_value(haijiao_scholar_reset_combo, config.haijiao_scholar_setting);
    select_value(timer_shutdown_combo, config.timer_shutdown_seconds);
    select_value(arena_match_mode_combo, config.arena_battle_mode);
    select_value(arena_max_matches_combo, config.arena_max_matches);
    select_value(champion_max_matches_combo, config.champion_max_matches);
    select_value(attack_strategy_combo, config.attack_strategy);
  }
  capture_png_only_ = config.capture_png_only;
  if (services_.runtime.capture_methods)
    services_.runtime.capture_methods->set_reference_only(capture_png_only_);
  quiet.clear();
  loading_config_ = false;
}

void MainWindow::save_config() {
  if (loading_config_)
    return;
  save_config_file(services_.config_path, *services_.secrets, config_from_widgets());
}

void MainWindow::connect_save_triggers() {
  connect(tow_password_input, &QLineEdit::editingFinished, this, &MainWindow::save_config);
  for (QComboBox* box :
       {sa_country_combo, flip_adventure_difficulty_combo, haijiao_mode_combo, haijiao_5x_combo,
        haijiao_6x_combo, haijiao_purchase_reset_combo, haijiao_scholar_reset_combo,
        arena_match_mode_combo, arena_max_matches_combo, champion_max_matches_combo,
        attack_strategy_combo}) {
    connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { save_config(); });
  }
  for (QCheckBox* box : {hot_spring_skip_ninja_checkbox, force_sweep_checkbox})
    connect(box, &QCheckBox::stateChanged, this, [this](int) { save_config(); });
}

void MainWindow::browse_adb_path() {
  QFileDialog dialog(this, "选择ADB可执行文件");
  dialog.setFileMode(QFileDialog::ExistingFile);
  const ExecutableFilter filter = executable_file_filter();
  dialog.setNameFilter(filter.name_filter);
  dialog.setFilter(filter.entries);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  const QString path = dialog.selectedFiles().front();
  if (path.isEmpty())
    return;
  adb_path_input->setText(path);
  print("已选择ADB路径: " + path.toStdString());
}

void MainWindow::load_ninja_list() {
  std::vector<ListEntry> entries;
  load_ninja_entries(get_resource_path("assets/templates/jjc"), entries);
  fill(available_ninja_list, entries);
}

void MainWindow::load_coordinate_scripts() {
  std::vector<ListEntry> entries;
  load_coordinate_script_entries(get_resource_path("assets/scripts/coordinate_scripts.json"),
                                 entries);
  fill(available_script_list, entries);
}

void MainWindow::load_beg_templates() {
  auto entries =
      load_beg_template_entries(get_resource_path("assets/scripts/battle_end_scripts.json"));
  if (!entries)
    return;
  advanced_beg_template_combo->clear();
  for (const ListEntry& entry : *entries)
    advanced_beg_template_combo->addItem(entry.text, entry.value);
}

void MainWindow::add_ninjas() {
  if (copy_first_selected(available_ninja_list, selected_ninja_list))
    print("已添加 1 个忍者到选择列表（限制只能添加一个）");
}

void MainWindow::remove_ninjas() {
  print("已移除 " + std::to_string(remove_selected(selected_ninja_list)) + " 个忍者");
}

void MainWindow::add_scripts() {
  if (copy_first_selected(available_script_list, selected_script_list))
    print("已添加 1 个坐标脚本到选择列表（限制只能添加一个）");
}

void MainWindow::remove_scripts() {
  print("已移除 " + std::to_string(remove_selected(selected_script_list)) + " 个坐标脚本");
}

}  // namespace quillet::ui
