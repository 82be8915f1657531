// The settings model and config.json: the model loaded from the file and
// shown by the cards, the cards' choices written back into it and saved, and
// the selection lists of the advanced arena card.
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

void MainWindow::_read_cards_into(AppConfig& config) const {
  config.adb_path = adb_path_input->text().toStdString();
  config.tow_password = tow_password_input->text().toStdString();
  config.startup_animation = startup_toggle->isChecked();
  config.sa_country = sa_country_combo->currentText().toStdString();
  config.hot_spring_skip_ninja_selection = hot_spring_skip_ninja_checkbox->isChecked();
  config.obito_ultimate = obito_ultimate_checkbox->isChecked();
  config.timer_shutdown_seconds = timer_shutdown_combo->currentData().toInt();
  const QVariant mode = arena_match_mode_combo->currentData();
  config.arena_battle_mode = mode.isValid() ? mode.toString().toStdString() : "rank";
  config.arena_max_matches = arena_max_matches_combo->currentData().toInt();
  config.champion_max_matches = champion_max_matches_combo->currentData().toInt();
  const QVariant strategy = attack_strategy_combo->currentData();
  config.attack_strategy = strategy.isValid() ? strategy.toString().toStdString() : "daily";
}

void MainWindow::load_config() {
  // The cards' state as built is what a missing key keeps; the settings no
  // card shows (the retired event's, the capture switch) live in the model.
  AppConfig config = settings_;
  _read_cards_into(config);
  loading_config_ = true;
  std::vector<std::unique_ptr<QSignalBlocker>> quiet;
  for (QComboBox* box :
       {sa_country_combo, timer_shutdown_combo, arena_match_mode_combo, arena_max_matches_combo,
        attack_strategy_combo, champion_max_matches_combo}) {
    quiet.push_back(std::make_unique<QSignalBlocker>(box));
  }
  const ConfigLoadStatus status =
      load_config_file(services_.config_path, *services_.secrets, config);
  settings_ = config;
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
    obito_ultimate_checkbox->setChecked(config.obito_ultimate);
    select_value(timer_shutdown_combo, config.timer_shutdown_seconds);
    select_value(arena_match_mode_combo, config.arena_battle_mode);
    select_value(arena_max_matches_combo, config.arena_max_matches);
    select_value(champion_max_matches_combo, config.champion_max_matches);
    select_value(attack_strategy_combo, config.attack_strategy);
  }
  if (services_.runtime.capture_methods)
    services_.runtime.capture_methods->set_reference_only(settings_.capture_png_only);
  quiet.clear();
  loading_config_ = false;
}

void MainWindow::save_config() {
  if (loading_config_)
    return;
  _read_cards_into(settings_);
  save_config_file(services_.config_path, *services_.secrets, settings_);
}

void MainWindow::connect_save_triggers() {
  connect(tow_password_input, &QLineEdit::editingFinished, this, &MainWindow::save_config);
  for (QComboBox* box : {sa_country_combo, arena_match_mode_combo, arena_max_matches_combo,
                         champion_max_matches_combo, attack_strategy_combo}) {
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
